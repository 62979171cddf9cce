/*
 * Shows tips one at a time from a tips file and keeps, in the QSettings profile passed in, where
 * reading stopped and whether to open at start-up. The constructor builds the controls from a
 * dialog template, restores the saved file position and shows the first tip; it starts over when
 * the file's time stamp has changed. Next reads on, the destructor saves the position and accept
 * saves the start-up choice. paintEvent draws the heading panel with a bulb image.
 */
#include "ui/tip_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>

#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "ui/dialog_builder.h"
#include "ui/screen_text.h"

namespace quillet {
namespace {

// StartUp holds 0 to show the dialog at start-up and 1 not to. FilePos holds the file position
// reached. TimeStamp holds the tips file's stamp from when FilePos was valid.
const QString kStartUpKey = QStringLiteral("Tip/StartUp");
const QString kFilePosKey = QStringLiteral("Tip/FilePos");
const QString kTimeStampKey = QStringLiteral("Tip/TimeStamp");
constexpr int kBulbSize = 40;

QString ResourceString(int id) {
    const std::string_view text = res::LoadString(id);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Tips are stored in code page 936 like everything else the program reads.

}  // namespace

TipDialog::TipDialog(const std::filesystem::path& tipsFile, QSettings& profile, QWidget* parent)
    : QDialog(parent), m_profile(profile) {
    BuildDialog(*this, *res::FindDialogTemplate(res::kTipDialog));
    // A missing or zero StartUp value means the dialog shows at start-up.
    m_showAtStartUp = !(m_profile.value(kStartUpKey, 0).toInt() > 0);
    std::uint64_t position = m_profile.value(kFilePosKey, 0).toULongLong();

    // If the file cannot be opened, the label shows a resource message and Next is disabled below,
    // because IsOpen is false.
    if (!m_file.Open(tipsFile)) {
        m_tipText = ResourceString(res::kStrNoTipsFile);
    } else {
        const QString stamp = QString::fromStdString(FileTimeStamp(tipsFile));
        // A stamp that differs from the saved one means the saved position may not fit the file,
        // so reading restarts at 0 and the new stamp is stored.
        if (stamp != m_profile.value(kTimeStampKey).toString()) {
            position = 0;
            m_profile.setValue(kTimeStampKey, stamp);
        }
        // If the seek fails, a message box opens from within the constructor and the label is left
        // empty.
        if (!m_file.Seek(position)) {
            ReportTrouble();
        } else {
            ShowNextTip();
        }
    }

    auto* showAtStartUp = Control<QCheckBox>(*this, res::kTipShowAtStartUp);
    showAtStartUp->setChecked(m_showAtStartUp);
    connect(showAtStartUp, &QCheckBox::toggled, this, [this](bool on) { m_showAtStartUp = on; });
    auto* next = Control<QPushButton>(*this, res::kTipNext);
    next->setEnabled(m_file.IsOpen());
    connect(next, &QPushButton::clicked, this, &TipDialog::ShowNextTip);
    auto* tip = Control<QLabel>(*this, res::kTipText);
    tip->setText(m_tipText);
    tip->setAutoFillBackground(true);
    // The panel is the palette's text field colours: white and black on a light scheme, readable on a dark one.
    QPalette panel = tip->palette();
    panel.setColor(QPalette::Window, panel.color(QPalette::Base));
    panel.setColor(QPalette::WindowText, panel.color(QPalette::Text));
    tip->setPalette(panel);
    Control<QPushButton>(*this, res::kIdOk)->setFocus();
}

// The position is stored only when the file is open, so a failed open keeps the saved position.
// The next run resumes after the last tip read.
TipDialog::~TipDialog() {
    if (m_file.IsOpen()) {
        m_profile.setValue(kFilePosKey, static_cast<qulonglong>(m_file.Position()));
    }
}

// When NextTip returns nothing, the fixed fallback message is shown in place of a tip.
void TipDialog::ShowNextTip() {
    const std::optional<std::string> tip = m_file.NextTip();
    m_tipText = tip ? ToScreenText(*tip) : QStringLiteral("提示文件中没有可以显示的提示。");
    if (auto* label = Control<QLabel>(*this, res::kTipText)) {
        label->setText(m_tipText);
    }
}

void TipDialog::ReportTrouble() {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quillet"), ResourceString(res::kStrTipsFileTrouble),
                    QMessageBox::Ok, this);
    box.exec();
}

// Only OK saves the check box. Closing the dialog any other way keeps the previous StartUp value.
void TipDialog::accept() {
    m_profile.setValue(kStartUpKey, m_showAtStartUp ? 0 : 1);
    QDialog::accept();
}

// After the base paint, the panel control's area is filled and a 40-pixel bulb image is drawn 6
// pixels in from its top-left corner. The heading uses a bold font 1.3 times the dialog's size,
// vertically centred in a band that runs from 10 pixels right of the image to the panel's right
// edge.
void TipDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    const QRect panel = FindControl(*this, res::kTipPanel)->geometry();
    painter.fillRect(panel, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    QSvgRenderer bulb(QStringLiteral(":/images/tip.svg"));
    const QRect bulbRect(panel.topLeft() + QPoint(6, 6), QSize(kBulbSize, kBulbSize));
    bulb.render(&painter, bulbRect);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    painter.setFont(bold);
    const QRect band(bulbRect.right() + 10, bulbRect.top(), panel.right() - bulbRect.right() - 10, kBulbSize);
    painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ResourceString(res::kStrDidYouKnow));
}

}  // namespace quillet
