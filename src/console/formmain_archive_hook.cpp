// The window's hook into the test archive: every chunk and record the links hand the
// window also goes to the archive (before the window's own handler, so a record the
// window shows is never missing there), and each activation starts a new capture.

#include "console/archive_hook.h"
#include "console/archive_page.h"
#include "console/formmain.h"

namespace vorpanel {

void TfMain::connectArchive() {
    archive_ = std::make_unique<ArchiveHook>(
        settings_, statusArchive, [this](const QString& text) { showError(text, true); });
    // Tests stored while a download runs show on the archive page when they match its filter.
    connect(archive_.get(), &ArchiveHook::testsArchived, archivePage, &ArchivePage::archiveChanged);

    auto ivData = asIV_->OnData;
    asIV_->OnData = [this, ivData](TAlcosensor* s, const char* buffer) {
        archive_->chunk(buffer);
        ivData(s, buffer);
    };
    auto fstData = asFST_->OnData;
    asFST_->OnData = [this, fstData](TAlcosensor* s, const char* buffer) {
        archive_->chunk(buffer);
        if (fstData) {
            fstData(s, buffer);
        }
    };
    auto fstItem = asFST_->OnItem;
    asFST_->OnItem = [this, fstItem](TAlcosensor* s, TASFSTData* item) {
        if (item != nullptr) {
            archive_->fstRecord(*item);
        }
        fstItem(s, item);
    };
    for (TAlcosensor* c :
         {static_cast<TAlcosensor*>(asIV_.get()), static_cast<TAlcosensor*>(asFST_.get())}) {
        auto activated = c->OnActivate;
        c->OnActivate = [this, activated](TAlcosensor* s) {
            const Mode mode = selectedMode();
            // In "ASIV" the printouts are parsed here; the component itself stays raw.
            archive_->linkActivated(std::string(modeLayoutName(mode)),
                                    mode == Mode::Asiv && s == asIV_.get(),
                                    "COM" + std::to_string(s->PortSzeregowy), lastDevice_);
            activated(s);
        };
        auto deactivated = c->OnDeactivate;
        c->OnDeactivate = [this, deactivated](TAlcosensor* s) {
            archive_->linkEnded();
            deactivated(s);
        };
    }
}

} // namespace vorpanel
