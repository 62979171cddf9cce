/*
 * A quick-entry window kept on top of other windows, for adding a card, or a site when the web
 * library is open, to the store's open category without using the main window. It follows the main
 * window's library and category through the data bar and StoreSignals. It refuses to add when
 * these differ from what it shows, and writes the whole open category with the new card appended.
 * CaptureWindows keeps at most one window open, replacing it when the needed kind changes and
 * forgetting it on its closed signal. Closing stores the window's place in the settings; Shrink
 * hides it behind a small restore button.
 */
#include "tray/capture_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/store_signals.h"
#include "store/card_text.h"
#include "store/codec.h"
#include "ui/dialog_builder.h"
#include "ui/screen_fit.h"
#include "ui/screen_text.h"
#include "ui/text_drag_edit.h"

namespace quillet {
namespace {

// The editor uses LF, while stored text uses CRLF: "a\nb" becomes "a\r\nb" before the conversion
// to stored text.
std::string FromEditor(const CTextDragEdit* edit) {
    QString text = edit->Text();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return FromScreenText(text);
}

}  // namespace

// A function-local static shared by every capture window; by default it runs the restore dialog
// modally. Shrink calls whatever function is stored here, so assigning another function changes
// how the restore dialog is run.
std::function<void(QDialog&)>& CaptureWindow::RestoreWindowRunner() {
    static std::function<void(QDialog&)> runner = [](QDialog& dialog) { dialog.exec(); };
    return runner;
}

// Built with no parent, so it is a top-level window of its own. The name field and the frames
// widen with the window. The last text field also grows in height: the second editor for cards,
// the description for sites. The four buttons keep their size and follow the bottom edge.
CaptureWindow::CaptureWindow(Kind kind, CardStore& store, AppSettings& settings, Prompter& prompter, DataBar& dataBar,
                             QWidget& mainWindow, int initialCategory)
    : DynamicBarDialog(kind == Kind::Cards ? res::kCardCaptureDialog : res::kSiteCaptureDialog, nullptr),
      m_kind(kind),
      m_store(store),
      m_settings(settings),
      m_prompter(prompter),
      m_dataBar(dataBar),
      m_mainWindow(&mainWindow),
      m_categories(Control<QComboBox>(*this, res::kCaptureCategories)),
      m_name(Control<CTextDragEdit>(*this, res::kCaptureName)),
      m_second(Control<CTextDragEdit>(*this, res::kCaptureSecond)) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowIcon(QIcon(QStringLiteral(":/images/quillet.svg")));
    m_name->Register(CTextDragEdit::kDragOut | CTextDragEdit::kDropIn);
    m_second->Register(CTextDragEdit::kDragOut | CTextDragEdit::kDropIn);

    DynamicWnd& engine = Engine();
    engine.AddSzControl(m_categories, SizeMode::Resize, SizeMode::None, false);
    engine.AddSzControl(m_name, SizeMode::Resize, SizeMode::None, false);
    engine.AddSzControl(FindControl(*this, res::kCaptureNameFrame), SizeMode::Resize, SizeMode::None, false);
    engine.AddSzControl(FindControl(*this, res::kCaptureCategoryFrame), SizeMode::Resize, SizeMode::None, false);
    if (kind == Kind::Cards) {
        engine.AddSzControl(m_second, SizeMode::Resize, SizeMode::Resize, false);
        engine.AddSzControl(FindControl(*this, res::kCaptureSecondFrame), SizeMode::Resize, SizeMode::Resize, false);
    } else {
        m_description = Control<CTextDragEdit>(*this, res::kCaptureDescription);
        m_description->Register(CTextDragEdit::kDragOut | CTextDragEdit::kDropIn);
        engine.AddSzControl(m_second, SizeMode::Resize, SizeMode::None, false);
        engine.AddSzControl(FindControl(*this, res::kCaptureSecondFrame), SizeMode::Resize, SizeMode::None, false);
        engine.AddSzControl(m_description, SizeMode::Resize, SizeMode::Resize, false);
        engine.AddSzControl(FindControl(*this, res::kCaptureDescriptionFrame), SizeMode::Resize, SizeMode::Resize,
                            false);
    }
    for (const int button : {res::kIdOk, res::kIdCancel, res::kCaptureShrink, res::kCaptureHideMain}) {
        engine.AddSzControl(FindControl(*this, button), SizeMode::None, SizeMode::Move, false);
    }
    InitializeLayout();
    // Clicking a group box clears the fields (see eventFilter). A card window has no description
    // frame, so missing frames are skipped.
    for (const int frame : {res::kCaptureNameFrame, res::kCaptureSecondFrame, res::kCaptureDescriptionFrame,
                            res::kCaptureCategoryFrame}) {
        if (QWidget* box = FindControl(*this, frame)) {
            box->installEventFilter(this);
        }
    }
    UpdateTitle();

    // Placement: beside the main window until the user left it somewhere, else where it was last left.
    if (m_settings.noSavedState ||
        Place() == (kind == Kind::Cards ? AppSettings{}.cardCapture : AppSettings{}.siteCapture)) {
        move(PlaceBeside(mainWindow.frameGeometry(), frameGeometry().size(),
                         AvailableAreaFor(mainWindow.frameGeometry()))
                 .topLeft());
    } else {
        const WindowPlace& place = Place();
        move(place.left, place.top);
        resize(QSize(place.width, place.height).expandedTo(minimumSize()));
    }
    // Wherever that is, the window is used whole on a screen that exists.
    FitOnScreen(*this);
    // And never over the main window's menus and toolbar: a place kept at another display scale can land there.
    if (const auto* frame = qobject_cast<const QMainWindow*>(&mainWindow); frame && frame->isVisible()) {
        // The menu and toolbar band runs from the top of the main window's frame down to its
        // central widget, or to the top of its client area when it has no central widget. If the
        // window overlaps that band, it is placed beside the main window again.
        const QWidget* central = frame->centralWidget();
        const int menusEnd = central ? central->mapToGlobal(QPoint(0, 0)).y() : frame->geometry().top();
        const QRect menus(frame->frameGeometry().topLeft(), QPoint(frame->frameGeometry().right(), menusEnd));
        if (frameGeometry().intersects(menus)) {
            move(PlaceBeside(frame->frameGeometry(), frameGeometry().size(), AvailableAreaFor(frame->frameGeometry()))
                     .topLeft());
            FitOnScreen(*this);
        }
    }

    // The data bar's list is read again first, so the combo filled from it below is current.
    m_dataBar.ReloadLibrary();
    FollowMainWindow();
    // This only sets the combo's shown entry; nothing is opened until the user picks one.
    m_categories->setCurrentIndex(initialCategory);
    // The main window opened another category, or another library.
    auto* storeSignals = new StoreSignals(store, this);
    connect(storeSignals, &StoreSignals::openCategoryChanged, this, &CaptureWindow::FollowMainWindow);
    // Another program's change: the main window has followed it by now, within the same take-in.
    connect(storeSignals, &StoreSignals::changedOnDisk, this, [this] {
        if (!m_vanished.empty()) {
            m_goneElsewhere = std::exchange(m_vanished, {});
            UpdateTitle();
        }
    });
    // activated is emitted only for the user's choice, not for the setCurrentIndex calls here.
    connect(m_categories, qOverload<int>(&QComboBox::activated), this, &CaptureWindow::OnCategoryChosen);
    connect(Control<QPushButton>(*this, res::kCaptureShrink), &QPushButton::clicked, this, &CaptureWindow::Shrink);
    connect(Control<QPushButton>(*this, res::kCaptureHideMain), &QPushButton::clicked, this,
            &CaptureWindow::ToggleMainWindow);
    m_name->setFocus();
}

// Returns a reference into the settings, so assigning to it updates them.
WindowPlace& CaptureWindow::Place() { return m_kind == Kind::Cards ? m_settings.cardCapture : m_settings.siteCapture; }

// Title priority: wrong library, then a category deleted by another program, then no remembered
// category, then the category name. The window only ever widens to fit, to the title's width plus
// 120 pixels, capped at the available width less 16. E.g. a 400-pixel title in a 300-wide window
// on a 1920-wide area widens it to 520.
void CaptureWindow::UpdateTitle() {
    const std::string name =
        IsLibrary(m_store.Library()) ? m_store.Remembered(m_store.Library()).categoryName : std::string();
    if (!IsOurLibrary()) {
        setWindowTitle(m_kind == Kind::Cards ? QStringLiteral("主窗口现在是“网络资源”，这里不能加入知识卡片")
                                             : QStringLiteral("主窗口现在不是“网络资源”，这里不能加入站点"));
    } else if (!m_goneElsewhere.empty()) {
        setWindowTitle(
            QStringLiteral("类别“%1”已被别的程序删除，请确认类别后再加入").arg(ToScreenText(m_goneElsewhere)));
    } else if (name.empty()) {
        setWindowTitle(m_kind == Kind::Cards ? QStringLiteral("请先选择类别，再加入新知识卡片")
                                             : QStringLiteral("请先选择类别，再加入新站点"));
    } else {
        const QString category = ToScreenText(name);
        setWindowTitle(m_kind == Kind::Cards ? QStringLiteral("在“%1”中加入新知识卡片：").arg(category)
                                             : QStringLiteral("“%1”中加入新站点：").arg(category));
    }
    // Wide enough for its title (and the window manager's buttons beside it), within the screen.
    const int wanted = fontMetrics().horizontalAdvance(windowTitle()) + 120;
    const QRect area = AvailableAreaFor(frameGeometry());
    if (width() < wanted) {
        resize(std::min(wanted, area.isValid() ? area.width() - 16 : wanted), height());
    }
}

// The site window belongs only to the web library; the card window belongs to any other real
// library.
bool CaptureWindow::IsOurLibrary() const {
    return m_kind == Kind::Sites ? m_store.Library() == kWebLibrary
                                 : IsLibrary(m_store.Library()) && m_store.Library() != kWebLibrary;
}

// Detects a lost category first. The window had a file, the store now has another open, and the
// old file no longer exists; an error while checking also counts as gone. The name is kept in
// m_vanished only until the event loop's next turn. Then the window takes the store's library,
// file and name and refills the combo from the data bar, leaving it empty outside its own library.
void CaptureWindow::FollowMainWindow() {
    std::error_code ignored;
    if (!m_file.empty() && m_store.Open().file != m_file && !std::filesystem::exists(m_file, ignored)) {
        m_vanished = m_categoryName;
        // Only the change being taken in now can tell whose doing it was.
        QTimer::singleShot(0, this, [this] { m_vanished.clear(); });
    }
    m_categories->clear();
    m_library = m_store.Library();
    m_file = m_store.Open().file;
    m_categoryName = m_store.Open().storedName;
    if (IsOurLibrary()) {
        for (int i = 0; i < m_dataBar.CategoryCount(); ++i) {
            // Each entry keeps the stored name as its data next to its screen text.
            m_categories->addItem(ToScreenText(m_dataBar.CategoryAt(i)),
                                  QByteArray::fromStdString(m_dataBar.CategoryAt(i)));
        }
        // With no category selected in the data bar, -1 leaves the combo blank.
        m_categories->setCurrentIndex(m_dataBar.SelectedCategory().value_or(-1));
    }
    UpdateTitle();
}

// The checks run in order: right library, an open category, then the same library and file as this
// window last followed. Each refusal makes the window follow the main window again. In the last
// case this happens before the notice, so the notice names the category now shown.
bool CaptureWindow::ShowsTheOpenCategory() {
    if (!IsOurLibrary()) {
        m_prompter.Notice(m_kind == Kind::Cards ? "主窗口现在是“网络资源”，这里不能加入卡片。卡片没有加入。"
                                                : "主窗口现在不是“网络资源”，这里不能加入站点。站点没有加入。");
        FollowMainWindow();
        return false;
    }
    if (!m_store.Open().IsOpen()) {
        m_prompter.Notice("没有打开的类别，请先在列表中选择一个类别。卡片没有加入。");
        FollowMainWindow();
        return false;
    }
    if (m_store.Library() != m_library || m_store.Open().file != m_file) {
        FollowMainWindow();
        m_prompter.Notice("主窗口已经换了类别，本窗口也已经改为“" +
                          ToUtf8(m_store.Remembered(m_store.Library()).categoryName) + "”。请确认后再加入。");
        return false;
    }
    return true;
}

// Only the site window has a description editor.
void CaptureWindow::ClearFields() {
    m_name->SetText({});
    m_second->SetText({});
    if (m_description) {
        m_description->SetText({});
    }
}

// For sites, the description becomes the record's second field and the second editor's text the
// third. For cards, the content starts with two marker lines, then a blank line, then the body.
// E.g. category 诗, name 静夜思, body 床前 gives "++ 诗\r\n++ 静夜思\r\n\r\n床前", with the markers in stored
// form and the category taken from the library's remembered category.
CardRecord CaptureWindow::TypedRecord() const {
    if (m_kind == Kind::Sites) {
        return {FromScreenText(m_name->Text()), FromEditor(m_description), FromScreenText(m_second->Text())};
    }
    const std::string name = FromScreenText(m_name->Text());
    const std::string& category = m_store.Remembered(m_store.Library()).categoryName;
    const std::string text =
        ToStoredText("++ ") + category + "\r\n" + ToStoredText("++ ") + name + "\r\n\r\n" + FromEditor(m_second);
    return {name, text, ""};
}

// Each refusal leaves the typed text in place. A category lost to another program is reported once
// and then cleared, so pressing add again goes into the category now shown. A name that is empty
// or a single space is refused. A name is checked against the category, where a read failure is
// told apart from a duplicate. The write covers the whole open category: a copy of its cards with
// the new record appended. On success the data bar gets the new card and selects it.
bool CaptureWindow::AddCard() {
    if (!ShowsTheOpenCategory()) {
        return false;
    }
    if (!m_goneElsewhere.empty()) {
        const std::string gone = std::exchange(m_goneElsewhere, {});
        UpdateTitle();
        m_prompter.Notice("类别“" + ToUtf8(gone) + "”已经被别的程序删除或移走了，本窗口现在对着“" +
                          ToUtf8(m_store.Open().storedName) + "”。输入的内容还在，没有加入；确认类别后再按“加入”。");
        return false;
    }
    // The added card takes the editor's place: a card changed there is asked about first.
    if (!m_dataBar.AskAboutEditedCard()) {
        return false;
    }
    const CardRecord record = TypedRecord();
    if (record.name.empty() || record.name == " ") {
        m_prompter.Notice(m_kind == Kind::Cards ? "请输入卡片名！" : "卡片名不能为空！");
        return false;
    }
    StoreError readError;
    switch (m_store.CheckCardName(record.name, &readError)) {
        case CardNameCheck::Taken:
            m_prompter.Notice("卡片名已经存在，不能重复加入！", "双击空白处清空：");
            return false;
        case CardNameCheck::Unreadable:
            // Not the duplicate text: the user should know the category could not be read.
            m_prompter.Notice(readError.Message() + "\n卡片没有加入。");
            return false;
        case CardNameCheck::Free:
            break;
    }
    // A copy, so a failed write leaves the store's table and the data bar untouched.
    CardTable cards = m_store.Cards();
    cards.Append(record);
    if (StoreError error = m_store.WriteOpenCategory(m_store.Open().storedName, cards)) {
        m_prompter.Notice(error.Message() + "\n卡片没有加入。");
        return false;
    }
    m_dataBar.AddCardItemAndSelect(record.name);
    return true;
}

// OK adds without closing. Fields are cleared only on success, so text typed into a refused add is
// kept for another try.
void CaptureWindow::accept() {
    if (AddCard()) {
        ClearFields();
        // Ready for the next card.
        m_name->setFocus();
    }
}

// Saves the place fitted into the available area, with the widget's own width and height. Shows
// the main window in case the toggle hid it. Emits closed so the holder forgets this window, then
// deletes itself later; no pointer to it may be used after closed.
void CaptureWindow::reject() {
    // A close request comes back here through the dialog's close handling: act once.
    if (m_closing) {
        return;
    }
    m_closing = true;
    // The window is gone, but its place is kept for the next time.
    const QRect frame = FittedInto(frameGeometry(), AvailableAreaFor(frameGeometry()));
    Place() = {frame.left(), frame.top(), width(), height()};
    if (m_mainWindow) {
        m_mainWindow->show();
    }
    emit closed();
    QDialog::reject();
    deleteLater();
}

// A negative index means nothing was chosen and is ignored. The choice goes through the data bar,
// like a move in the main window, and the window then follows whatever the main window ended on.
void CaptureWindow::OnCategoryChosen(int index) {
    if (!IsOurLibrary() || index < 0) {
        return;
    }
    m_goneElsewhere.clear();  // chosen: that is where the card goes
    // As any move in the main window: a changed card there is asked about first; a failed save keeps both
    // windows on the old category.
    m_dataBar.ChooseCategory(index);
    FollowMainWindow();
}

// The flag flips even when there is no main window, so the caption stays in step with the button
// presses.
void CaptureWindow::ToggleMainWindow() {
    if (m_mainWindow) {
        m_mainWindow->setVisible(!m_mainShown);
    }
    m_mainShown = !m_mainShown;
    SetButtonCaption(*Control<QPushButton>(*this, res::kCaptureHideMain),
                     m_mainShown ? QStringLiteral("隐藏主窗口") : QStringLiteral("显示主窗口"));
}

// Hides the main window if it is shown, then this window, and waits in the restore dialog until
// its button is pressed. The main window stays hidden afterwards; the toggle button then offers to
// show it again.
void CaptureWindow::Shrink() {
    if (m_mainShown) {
        ToggleMainWindow();
    }
    hide();
    // It stays until 还原 is pressed, whatever else the user clicks meanwhile, and never takes the keyboard
    // from the program being worked in.
    QDialog restore(nullptr,
                    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    restore.setAttribute(Qt::WA_ShowWithoutActivating);
    BuildDialog(restore, *res::FindDialogTemplate(res::kRestoreDialog));
    restore.setFixedSize(restore.size());
    // Marks which kind the restore dialog belongs to: 1 for cards, 2 for sites.
    restore.setProperty("mark", m_kind == Kind::Cards ? 1 : 2);
    // The saved place of this window: where it was last left, not where it stands now.
    restore.move(Place().left, Place().top);
    connect(Control<QPushButton>(restore, res::kCaptureRestore), &QPushButton::clicked, &restore, &QDialog::accept);
    RestoreWindowRunner()(restore);
    show();
    raise();
}

// True when any field holds text; the card window has no description, so that check is skipped for
// it.
bool CaptureWindow::HoldsTypedText() const {
    return !m_name->Text().isEmpty() || !m_second->Text().isEmpty() ||
           (m_description && !m_description->Text().isEmpty());
}

// Typed text is asked about only on the first close request. Yes adds the card and keeps the
// window open if the add fails. No drops the text. Cancel keeps the window open. Otherwise the
// base class closes it.
void CaptureWindow::closeEvent(QCloseEvent* event) {
    if (!m_closing && HoldsTypedText()) {
        const QString name = m_name->Text();
        const std::string what = m_kind == Kind::Cards ? "卡片" : "站点";
        const std::string question =
            name.isEmpty() ? "快速收集窗口中输入的" + what + "还没有加入，现在加入吗？"
                           : "快速收集窗口中的" + what + "“" + name.toStdString() + "”还没有加入，现在加入吗？";
        switch (m_prompter.Choose(question, "加入(&A)", "放弃(&D)")) {
            case SaveAnswer::Yes:
                if (!AddCard()) {
                    event->ignore();
                    return;
                }
                ClearFields();
                break;
            case SaveAnswer::No:
                break;
            case SaveAnswer::Cancel:
                event->ignore();
                return;
        }
    }
    DynamicBarDialog::closeEvent(event);
}

// A double-click on the window's background clears every field.
void CaptureWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    ClearFields();
    event->accept();
}

// A press on any group box clears the fields; the event is still passed on to the base class.
bool CaptureWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QGroupBox*>(watched)) {
        ClearFields();
    }
    return DynamicBarDialog::eventFilter(watched, event);
}

// Parented to the frame, which owns it.
CaptureWindows::CaptureWindows(CMainFrame& frame, CardStore& store, AppSettings& settings, Prompter& prompter)
    : QObject(&frame), m_frame(frame), m_store(store), m_settings(settings), m_prompter(prompter) {}

bool CaptureWindows::OpenCaptureWindow(int library, int categoryIndex) { return Open(library, categoryIndex); }

// A window of the other kind is asked to close. closed is emitted inside reject, so m_open is
// already null if the close went through. If the user kept it open, that window is shown instead.
// categoryIndex is used only when a new window is made; an existing window keeps its own combo.
CaptureWindow* CaptureWindows::Open(int library, int categoryIndex) {
    const auto kind = library == kWebLibrary ? CaptureWindow::Kind::Sites : CaptureWindow::Kind::Cards;
    if (m_open && m_open->WindowKind() != kind) {
        m_open->close();  // asks about typed text; a window kept open stays as it is
    }
    if (!m_open) {
        m_open = new CaptureWindow(kind, m_store, m_settings, m_prompter, m_frame.Bar(), m_frame, categoryIndex);
        // Closed is as good as gone, before the window is deleted.
        connect(m_open, &CaptureWindow::closed, this, [this] { m_open = nullptr; });
    }
    m_open->show();
    m_open->raise();
    m_open->activateWindow();
    return m_open;
}

// The frame then opens capture windows through this object.
CaptureWindows* InstallCaptureWindows(CMainFrame& frame, CardStore& store, AppSettings& settings, Prompter& prompter) {
    auto* windows = new CaptureWindows(frame, store, settings, prompter);
    frame.UseCaptureOpener(windows);
    return windows;
}

// Only the site window takes an address, into its second field; a card window ignores it.
void CaptureWindow::FillAddress(const QString& address) {
    if (m_kind == Kind::Sites) {
        m_second->SetText(address);
    }
}

}  // namespace quillet
