/*
 * Shows a site record in a dialog built from a resource template and copies the edited fields back
 * on OK. The constructor fills the three controls from screen text converted from the stored text.
 * accept reads them back through FromScreenText into the kept copy that Site returns.
 */
#include "shell/site_input_dialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "ui/dialog_builder.h"
#include "ui/screen_text.h"

namespace quillet {
SiteInputDialog::SiteInputDialog(const CardRecord& site, QWidget* parent) : QDialog(parent), m_site(site) {
    BuildDialog(*this, *res::FindDialogTemplate(res::kSiteInputDialog));
    Control<QLineEdit>(*this, res::kSiteNameEdit)->setText(ToScreenText(site.name));
    Control<QLineEdit>(*this, res::kSiteAddressEdit)->setText(ToScreenText(site.address));
    Control<QPlainTextEdit>(*this, res::kSiteDescriptionEdit)->setPlainText(ToScreenText(site.content));
    Control<QLineEdit>(*this, res::kSiteNameEdit)->setFocus();
}

void SiteInputDialog::accept() {
    m_site.name = FromScreenText(Control<QLineEdit>(*this, res::kSiteNameEdit)->text());
    m_site.address = FromScreenText(Control<QLineEdit>(*this, res::kSiteAddressEdit)->text());
    m_site.content = FromScreenText(Control<QPlainTextEdit>(*this, res::kSiteDescriptionEdit)->toPlainText());
    // Called after the fields are copied, so the record is complete once the dialog closes as
    // accepted.
    QDialog::accept();
}

}  // namespace quillet
