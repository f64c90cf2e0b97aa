/*
 * Tests the settings layer and the small helpers built on it. Most of it runs on an in-memory
 * store that can be made to hold a non-string value or to refuse writes. Reads and single writes
 * come first. Then come port binding and resolution, the strict integer parsing behind the mode
 * and port settings, and the all-or-nothing writing of several values, checked with a store that
 * refuses one name. Last, the web link tests use the store only for overrides, and the error box
 * tests use no store and check how language text, port number, failure detail and hints combine.
 */
#include "console/logic/connection_plan.h"
#include "console/logic/error_message.h"
#include "console/logic/settings.h"
#include "console/logic/web_links.h"

#include <gtest/gtest.h>

namespace vorpanel {
namespace {

// A missing name reads as an empty string, not as an error.
TEST(Settings, MissingReadsEmpty) {
    MemorySettingsStore store;
    EXPECT_EQ(readSetting(store, "CommPort"), "");
    writeSetting(store, "CommPort", "3");
    EXPECT_EQ(readSetting(store, "CommPort"), "3");
}

TEST(Settings, NonStringValueAndFailedWritePropagate) {
    MemorySettingsStore store;
    // setNonString stores a value of another type under the name; reading it throws SettingsError
    // instead of returning empty.
    store.setNonString("Jezyk");
    EXPECT_THROW((void)readSetting(store, "Jezyk"), SettingsError);
    store.setFailWrites(true);
    EXPECT_THROW(writeSetting(store, "FST", "1"), SettingsError);
}

TEST(Settings, PortBindingName) {
    EXPECT_EQ(portBindingSettingName(3), "Ports/COM3");
}

// The resolver reads the binding when it is made, so the later write to COM3 is not seen. Ports
// without a binding fall to /dev/ttyS with the number less one: COM2 gives ttyS1, COM4 ttyS3.
TEST(Settings, BoundPortResolverReadsTheBindingOnce) {
    MemorySettingsStore store;
    writeSetting(store, "Ports/COM3", "/dev/serial/by-id/usb-A");
    const PortResolver resolver = boundPortResolver(store, 3);
    const PortResolver unbound = boundPortResolver(store, 4);
    writeSetting(store, "Ports/COM3", "/dev/ttyUSB9"); // read already: not seen
    EXPECT_EQ(resolvePortDevice(3, resolver), "/dev/serial/by-id/usb-A");
    EXPECT_EQ(resolvePortDevice(2, resolver), "/dev/ttyS1"); // another port: the default
    EXPECT_EQ(resolvePortDevice(4, unbound), "/dev/ttyS3");
}

// Only an optional sign and digits are accepted: a leading space, trailing letters, two signs or a
// value beyond int range give no value.
TEST(ConnectionPlan, StrictInteger) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    const Case cases[] = {{"3", 3},
                          {"0", 0},
                          {"-1", -1},
                          {"+4", 4},
                          {"", std::nullopt},
                          {"x", std::nullopt},
                          {"3x", std::nullopt},
                          {" 3", std::nullopt},
                          {"99999999999", std::nullopt},
                          {"+-1", std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(strictInteger(c.text), c.value) << c.text;
    }
}

TEST(ConnectionPlan, Modes) {
    // An empty, unknown or non-numeric setting falls back to Asiv.
    EXPECT_EQ(modeOfSetting(""), Mode::Asiv);
    EXPECT_EQ(modeOfSetting("0"), Mode::Asiv);
    EXPECT_EQ(modeOfSetting("1"), Mode::FstMemory);
    EXPECT_EQ(modeOfSetting("2"), Mode::FstTest);
    EXPECT_EQ(modeOfSetting("7"), Mode::Asiv);
    EXPECT_EQ(modeOfSetting("abc"), Mode::Asiv);
    EXPECT_EQ(settingOfMode(Mode::FstTest), "2");
    EXPECT_FALSE(clockToolEnabled(Mode::Asiv));
    EXPECT_TRUE(clockToolEnabled(Mode::FstMemory));
}

TEST(ConnectionPlan, PortNumber) {
    // The stored value is one less than the port number, so "3" is COM4. "2147483647" gives no
    // value because adding one would pass the int maximum, while "2147483646" gives exactly that
    // maximum.
    EXPECT_EQ(portNumberOfSetting("3"), 4);
    EXPECT_EQ(portNumberOfSetting("0"), 1);
    EXPECT_EQ(portNumberOfSetting("x"), std::nullopt);
    EXPECT_EQ(portNumberOfSetting(""), std::nullopt);
    EXPECT_EQ(portNumberOfSetting("2147483647"), std::nullopt);
    EXPECT_EQ(portNumberOfSetting("2147483646"), 2147483647);
    EXPECT_EQ(portNumberOfSetting("-1"), 0);
}

namespace {

// Refuses to write one value.
class RefusingStore : public MemorySettingsStore {
public:
    // Only the name given here throws; every other write goes to the in-memory store.
    explicit RefusingStore(std::string refused) : refused_(std::move(refused)) {}
    void write(std::string_view name, std::string_view value) override {
        if (name == refused_) {
            throw SettingsError("refused");
        }
        MemorySettingsStore::write(name, value);
    }

private:
    std::string refused_;
};

} // namespace

TEST(Settings, SeveralValuesAreStoredTogetherOrNotAtAll) {
    struct Case {
        const char* refused;
        std::map<std::string, std::string, std::less<>> after;
    };
    // A and C exist before the write and B does not, so undoing a failed write must restore
    // changed values and also remove added ones.
    const std::map<std::string, std::string, std::less<>> before{{"A", "1"}, {"C", "3"}};
    const std::map<std::string, std::string, std::less<>> all{
        {"A", "10"}, {"B", "20"}, {"C", "30"}};
    const Case cases[] = {
        {"", all},     // nothing refused: all three
        {"A", before}, // the first
        {"B", before}, // the middle one: "A" put back
        {"C", before}, // the last: "B", which was missing, removed again
    };
    for (const Case& c : cases) {
        RefusingStore store(c.refused);
        for (const auto& [name, value] : before) {
            // Calling the base write directly seeds the store past the refusing override.
            store.MemorySettingsStore::write(name, value);
        }
        const std::vector<std::pair<std::string, std::string>> values{
            {"A", "10"}, {"B", "20"}, {"C", "30"}};
        // An empty refused name matches none of A, B and C, so this write must succeed.
        if (*c.refused == '\0') {
            writeSettings(store, values);
        } else {
            EXPECT_THROW(writeSettings(store, values), SettingsError) << c.refused;
        }
        EXPECT_EQ(store.values(), c.after) << c.refused;
    }
}

TEST(Settings, AnUnreadableValueIsReplacedOrRemovedAgain) {
    MemorySettingsStore store;
    // An unreadable value is simply overwritten.
    store.setNonString("A");
    writeSettings(store, {{"A", "1"}});
    EXPECT_EQ(readSetting(store, "A"), "1");

    RefusingStore refusing("B");
    // A is unreadable before the write, so when B is refused A has no value to restore and is
    // removed instead: the store ends empty.
    refusing.setNonString("A");
    EXPECT_THROW(writeSettings(refusing, {{"A", "1"}, {"B", "2"}}), SettingsError);
    EXPECT_TRUE(refusing.values().empty());
    EXPECT_EQ(refusing.read("A"), std::nullopt);
}

TEST(WebLinks, DefaultsOverridesAndLanguage) {
    MemorySettingsStore store;
    EXPECT_NE(webLinkAddress(store, WebLink::Maker).find("example.org"), std::string::npos);
    for (auto link :
         {WebLink::DistributorPolish, WebLink::DistributorCzech, WebLink::ProductPage}) {
        EXPECT_NE(webLinkAddress(store, link).find("example.com"), std::string::npos);
    }
    // A stored value under Links/ and the link's name replaces the default address.
    writeSetting(store, "Links/Maker", "https://maker.test/");
    EXPECT_EQ(webLinkAddress(store, WebLink::Maker), "https://maker.test/");
    // Only this byte spelling picks the Czech distributor; the spelling that differs in its first
    // byte and the other names tested give the Polish one.
    EXPECT_EQ(logoLink("\xC8"
                       "esky"),
              WebLink::DistributorCzech);
    EXPECT_EQ(logoLink("\xE8"
                       "esky"),
              WebLink::DistributorPolish);
    EXPECT_EQ(logoLink("Slovensky"), WebLink::DistributorPolish);
    EXPECT_EQ(logoLink("Polski"), WebLink::DistributorPolish);
}

TEST(ErrorMessage, PortOpenShowsLanguageTextAndNumber) {
    // With code 100 the message text is replaced by the language text and the COM number; with
    // code 30 the given text is shown unchanged.
    EXPECT_EQ(errorBoxText("whatever", 100, 3, "Nie mo\xBFna otworzy\xE6 portu", std::nullopt),
              "Nie mo\xBFna otworzy\xE6 portu COM3");
    EXPECT_EQ(errorBoxText("Parser: 30", 30, 5, "X", std::nullopt), "Parser: 30");
}

TEST(ErrorMessage, PortOpenDetailAndHints) {
    // Permission, Busy and Missing each add their own hint line after the device and reason, and
    // Other adds none.
    const PortOpenHints hints{"Do grupy dialout.", "Port jest zaj\xEAty.", "Wybierz port."};
    PortOpenFailure f{"/dev/ttyUSB0", "Permission denied", PortOpenFailure::Kind::Permission};
    std::string text = errorBoxText("", 100, 1, "Port", f, hints);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Port COM1");
    EXPECT_EQ(text, "Port COM1\n/dev/ttyUSB0: Permission denied\nDo grupy dialout.");
    f.kind = PortOpenFailure::Kind::Busy;
    EXPECT_NE(errorBoxText("", 100, 1, "Port", f, hints).find("zaj\xEAty"), std::string::npos);
    f.kind = PortOpenFailure::Kind::Missing;
    EXPECT_NE(errorBoxText("", 100, 1, "Port", f, hints).find("\nWybierz port."),
              std::string::npos);
    f.kind = PortOpenFailure::Kind::Other;
    EXPECT_EQ(errorBoxText("", 100, 1, "Port", f, hints),
              "Port COM1\n/dev/ttyUSB0: Permission denied");
    // Without the language's hints no line is added, and no text of some other language.
    f.kind = PortOpenFailure::Kind::Busy;
    // Passing no hints leaves only the heading and the detail line, whatever the kind.
    EXPECT_EQ(errorBoxText("", 100, 1, "Port", f), "Port COM1\n/dev/ttyUSB0: Permission denied");
}

} // namespace
} // namespace vorpanel
