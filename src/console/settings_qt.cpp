/*
 * Keeps settings as text in QSettings, opening one QSettings object per call and converting
 * between Windows-1250 bytes and QString at this boundary. Writes and removals sync at once, and
 * any error status becomes a SettingsError that names the setting and the storage file.
 */
#include "console/settings_qt.h"

#include "platform/qt/qstring_cp1250.h"

#include <QSettings>

namespace vorpanel {

namespace {

QString key(std::string_view name) {
    // Names are read as Latin-1, one character per byte.
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

std::optional<std::string> QtSettingsStore::read(std::string_view name) const {
    QSettings settings(QStringLiteral("Omberly"), QStringLiteral("Vorpanel"));
    const QVariant value = settings.value(key(name));
    // A missing key gives nullopt, which differs from a stored empty text.
    if (!value.isValid()) {
        return std::nullopt;
    }
    const int type = value.typeId();
    // Only string and byte-array values are accepted; any other stored type, such as a number,
    // throws NotText rather than being converted.
    if (type != QMetaType::QString && type != QMetaType::QByteArray) {
        throw SettingsError(SettingsError::Kind::NotText, std::string(name),
                            "The setting " + std::string(name) + " is not a text value");
    }
    return toCp1250Lossy(value.toString());
}

void QtSettingsStore::write(std::string_view name, std::string_view value) {
    QSettings settings(QStringLiteral("Omberly"), QStringLiteral("Vorpanel"));
    settings.setValue(key(name), fromCp1250(value));
    // Syncing flushes the change now, so the status checked next reflects this write.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw SettingsError(SettingsError::Kind::CannotStore, std::string(name),
                            "The setting " + std::string(name) + " cannot be stored in " +
                                settings.fileName().toStdString());
    }
}

void QtSettingsStore::remove(std::string_view name) {
    QSettings settings(QStringLiteral("Omberly"), QStringLiteral("Vorpanel"));
    settings.remove(key(name));
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw SettingsError(SettingsError::Kind::CannotRemove, std::string(name),
                            "The setting " + std::string(name) + " cannot be removed from " +
                                settings.fileName().toStdString());
    }
}

} // namespace vorpanel
