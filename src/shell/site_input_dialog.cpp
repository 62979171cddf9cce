#include "shell/site_input_dialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "ui/dialog_builder.h"
#include "ui/screen_text.h"

namespace quillet {
namespace {


}  // namespace

SiteInputDialog::SiteInputDialog(CardStore& store, QWidget* parent) : QDialog(parent), m_store(store) {
    BuildDialog(*this, *res::FindDialogTemplate(res::kSiteInputDialog));
    Control<QLineEdit>(*this, res::kSiteNameEdit)->setText(ToScreenText(store.currentCard.name));
    Control<QLineEdit>(*this, res::kSiteAddressEdit)->setText(ToScreenText(store.currentCard.address));
    Control<QPlainTextEdit>(*this, res::kSiteDescriptionEdit)->setPlainText(ToScreenText(store.currentCard.content));
    Control<QLineEdit>(*this, res::kSiteNameEdit)->setFocus();
}

void SiteInputDialog::accept() {
    m_store.currentCard.name = FromScreenText(Control<QLineEdit>(*this, res::kSiteNameEdit)->text());
    m_store.currentCard.address = FromScreenText(Control<QLineEdit>(*this, res::kSiteAddressEdit)->text());
    m_store.currentCard.content = FromScreenText(Control<QPlainTextEdit>(*this, res::kSiteDescriptionEdit)->toPlainText());
    QDialog::accept();
}

}  // namespace quillet
