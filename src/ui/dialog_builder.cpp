/*
 * Turns a dialog template into Qt widgets. CreateControl maps each control kind to a widget.
 * BuildDialog places every control in dialog units measured from the dialog's font and tags it
 * with its template id. It also names each field after the label or group box just before it,
 * groups radio buttons, and last gives push buttons Alt mnemonics. FindControl, and the Control
 * template built on it, later look a control up by the stored id. AccessibleText, WithMnemonic and
 * SetButtonCaption read and write the "(&X)" form that AddMnemonics produces.
 */
#include "ui/dialog_builder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTreeView>
#include <QVariant>
#include <cmath>

#include "res/resource_ids.h"
#include "ui/text_drag_edit.h"

namespace quillet {
namespace {

// A dynamic property holding each control's template id. BuildDialog writes it; AddMnemonics and
// FindControl read it.
constexpr const char* kControlIdProperty = "controlId";

QWidget* CreateControl(QWidget& parent, const res::ControlTemplate& control) {
    // Template text is UTF-8 with an explicit length, so it needs no terminator.
    const QString text = QString::fromUtf8(control.text.data(), static_cast<qsizetype>(control.text.size()));
    switch (control.kind) {
        case res::ControlKind::Edit:
            return new QLineEdit(text, &parent);
        case res::ControlKind::MultiLineEdit: {
            auto* edit = new QPlainTextEdit(text, &parent);
            // Tab moves focus out instead of typing a tab character.
            edit->setTabChangesFocus(true);
            // With the auto-horizontal-scroll style, long lines scroll sideways instead of
            // wrapping.
            if (control.style & res::kAutoHScroll) {
                edit->setLineWrapMode(QPlainTextEdit::NoWrap);
            }
            return edit;
        }
        case res::ControlKind::GroupBox:
            return new QGroupBox(text, &parent);
        case res::ControlKind::PushButton:
        case res::ControlKind::DefaultPushButton: {
            auto* button = new QPushButton(text, &parent);
            button->setDefault(control.kind == res::ControlKind::DefaultPushButton);
            // Turning autoDefault off stops whichever button has focus from becoming the Enter
            // button. Only the template's default button takes Enter.
            button->setAutoDefault(false);
            if (auto* dialog = qobject_cast<QDialog*>(&parent)) {
                // Ids 1 and 2 close a QDialog as accepted or rejected. On a plain QWidget they
                // stay unconnected.
                if (control.id == 1) {
                    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
                } else if (control.id == 2) {
                    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
                }
            }
            return button;
        }
        case res::ControlKind::Label: {
            auto* label = new QLabel(text, &parent);
            label->setWordWrap(control.style & res::kWordWrap);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case res::ControlKind::CheckBox:
            return new QCheckBox(text, &parent);
        case res::ControlKind::RadioButton:
            return new QRadioButton(text, &parent);
        case res::ControlKind::Frame:
            return new QFrame(&parent);
        case res::ControlKind::TabBar:
            return new QTabBar(&parent);
        case res::ControlKind::DropDownList:
            return new QComboBox(&parent);
        case res::ControlKind::DragEdit:
            return new CTextDragEdit(true, &parent);
        case res::ControlKind::MultiLineDragEdit:
            return new CTextDragEdit(false, &parent);
        case res::ControlKind::ListBox: {
            // One line each: a long list is laid out without measuring every line.
            auto* list = new QListWidget(&parent);
            list->setUniformItemSizes(true);
            return list;
        }
        case res::ControlKind::ListView: {
            auto* list = new QListView(&parent);
            list->setUniformItemSizes(true);
            return list;
        }
        case res::ControlKind::TreeView: {
            auto* tree = new QTreeView(&parent);
            // A single column with no header, and expand markers on top-level items too.
            tree->setHeaderHidden(true);
            tree->setRootIsDecorated(true);
            return tree;
        }
    }
    // Reached only for a kind that none of the cases above handles.
    return nullptr;
}

}  // namespace

// The average character width is the advance of the 52 letters divided by 52. An advance of 364 px
// gives 7 px per character, so 1.75 px per unit across. A font 16 px high gives 2 px per unit
// down.
DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetricsF metrics(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_unitX = metrics.horizontalAdvance(alphabet) / alphabet.size() / 4.0;
    m_unitY = metrics.height() / 8.0;
}

// Each edge is rounded on its own and the size is taken as the difference, so neighbouring
// controls meet exactly. With 1.75 px units, x 1, width 1 spans pixels 2 to 4, and x 2, width 1
// starts at pixel 4.
QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
    const int left = static_cast<int>(std::lround(x * m_unitX));
    const int top = static_cast<int>(std::lround(y * m_unitY));
    const int right = static_cast<int>(std::lround((x + width) * m_unitX));
    const int bottom = static_cast<int>(std::lround((y + height) * m_unitY));
    return QRect(left, top, right - left, bottom - top);
}

QSize DialogUnits::ToPixels(int width, int height) const { return ToPixels(0, 0, width, height).size(); }

// "&Name:\tCtrl+N" becomes "Name" and "Find(&F):" becomes "Find". The text after the tab is
// dropped, and so are the mnemonic, the blanks, and trailing ASCII or full-width colons.
QString AccessibleText(const QString& caption) {
    QString text = caption.section(QLatin1Char('\t'), 0, 0);
    // Static, so the pattern is compiled once.
    static const QRegularExpression mnemonicGroup(QStringLiteral("\\(&.\\)"));
    text.remove(mnemonicGroup);
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A))) {
        text.chop(1);
    }
    return text.trimmed();
}

QString WithMnemonic(const QString& text, QChar letter) {
    return text + QStringLiteral("(&") + letter + QLatin1Char(')');
}

void SetButtonCaption(QAbstractButton& button, const QString& text) {
    // Keeps the letter after the first '&'. Renaming "Close(&C)" to "Done" gives "Done(&C)". A
    // text with no '&', or with '&' as its last character, is replaced unchanged.
    const qsizetype amp = button.text().indexOf(QLatin1Char('&'));
    button.setText(amp >= 0 && amp + 1 < button.text().size() ? WithMnemonic(text, button.text().at(amp + 1)) : text);
}

namespace {

// Every push button gets an Alt key: the usual letters for OK and Cancel, the next free letter otherwise.
void AddMnemonics(QWidget& dialog) {
    QString used;
    QList<QPushButton*> rest;
    for (QPushButton* button : dialog.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->text().contains(QLatin1Char('&'))) {
            continue;
        }
        const int id = button->property(kControlIdProperty).toInt();
        // OK and Cancel get their letters in this first loop, so buttons handled later never take
        // O or C. The pool below leaves those two out as well.
        const QChar letter = id == res::kIdOk ? QLatin1Char('O') : id == res::kIdCancel ? QLatin1Char('C') : QChar();
        if (letter.isNull()) {
            rest.append(button);
            continue;
        }
        button->setText(WithMnemonic(button->text(), letter));
        used += letter;
    }
    // The pool's order decides the letters: the first remaining button gets N, the next S, and so
    // on. Once all 24 letters are used, later buttons get no mnemonic.
    const QString pool = QStringLiteral("NSHRABDEFGIJKLMPQTUVWXYZ");
    for (QPushButton* button : rest) {
        for (const QChar letter : pool) {
            if (!used.contains(letter)) {
                button->setText(WithMnemonic(button->text(), letter));
                used += letter;
                break;
            }
        }
    }
}

}  // namespace

void BuildDialog(QWidget& dialog, const res::DialogTemplate& dialogTemplate) {
    // Units come from the font the dialog has now; a font set later does not rescale the controls.
    const DialogUnits units(dialog.font());
    dialog.setWindowTitle(
        QString::fromUtf8(dialogTemplate.title.data(), static_cast<qsizetype>(dialogTemplate.title.size())));
    dialog.resize(units.ToPixels(dialogTemplate.width, dialogTemplate.height));
    QButtonGroup* radioGroup = nullptr;
    // The label or group box just before a field names it, as on Windows; a label also takes it as its buddy.
    QWidget* caption = nullptr;
    for (const res::ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = CreateControl(dialog, control);
        // These kinds can be named by a caption. Buttons, labels, frames and tab bars cannot.
        const bool field = qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
                           qobject_cast<QAbstractItemView*>(widget) || qobject_cast<CTextDragEdit*>(widget) ||
                           qobject_cast<QPlainTextEdit*>(widget);
        if (caption && field) {
            auto* label = qobject_cast<QLabel*>(caption);
            auto* group = qobject_cast<QGroupBox*>(caption);
            // The caption is always a label or a group box, so one of the two casts succeeds.
            const QString name = AccessibleText(label ? label->text() : group->title());
            if (!name.isEmpty()) {
                widget->setAccessibleName(name);
            }
            if (label) {
                label->setBuddy(widget);
            }
        }
        // Only the control directly before a field captions it. Any other control in between, such
        // as a button, breaks the link.
        caption = qobject_cast<QLabel*>(widget) || qobject_cast<QGroupBox*>(widget) ? widget : nullptr;
        // Radio buttons are exclusive within their group only, as the template groups them.
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            // A new group starts at the first radio button and at each one marked as a group
            // start. A later radio joins the open group even if other controls come between.
            if (!radioGroup || (control.style & res::kGroupStart)) {
                radioGroup = new QButtonGroup(&dialog);
            }
            radioGroup->addButton(radio, control.id);
        }
        widget->setGeometry(units.ToPixels(control.x, control.y, control.width, control.height));
        widget->setProperty(kControlIdProperty, control.id);
        // Group boxes frame the controls inside them and must not cover them.
        if (control.kind == res::ControlKind::GroupBox) {
            // Moves the group box beneath the controls created after it, so they stay visible and
            // clickable.
            widget->lower();
        }
    }
    // Runs after every control exists and carries its id, so OK and Cancel can be recognised.
    AddMnemonics(dialog);
}

QWidget* FindControl(const QWidget& dialog, int id) {
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The validity check skips children without the property: their toInt() is 0 and would
        // otherwise match id 0.
        if (child->property(kControlIdProperty).toInt() == id && child->property(kControlIdProperty).isValid()) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace quillet
