/*
 * Sets the program's default locale to Chinese (China) and installs translations at start-up. A
 * small translator supplies file-kind names for Qt's file icon providers. An application-wide
 * event filter widens the date column of Qt's own file dialogs when they are shown. Qt's qtbase
 * catalogue is loaded from Qt's translations folder, and the return value reports only whether
 * that catalogue was loaded and installed.
 */
#include "shell/translations.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QTreeView>

namespace quillet {
namespace {

// Texts Debian's Qt translation leaves in English: the kinds of files the file dialogs list.
class FileKindTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;

    // Never empty, though nothing is loaded: its texts come from the table below.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override {
        static_cast<void>(disambiguation);
        static_cast<void>(n);
        // Any other context gets a null string, which lets later translators or the source text
        // stand.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileIconProvider") != 0) {
            return {};
        }
        static const std::pair<const char*, const char*> kTexts[] = {
            {"Folder", "文件夹"}, {"File", "文件"},         {"%1 File", "%1 文件"},
            {"Drive", "驱动器"},  {"Shortcut", "快捷方式"}, {"Alias", "别名"},
        };
        for (const auto& [english, chinese] : kTexts) {
            if (qstrcmp(sourceText, english) == 0) {
                return QString::fromUtf8(chinese);
            }
        }
        return {};
    }
};

// Qt's own file dialog gives its date column the width of its title; the dates it holds are wider.
class FileDialogColumns final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QFileDialog*>(watched)) {
                for (QTreeView* view : dialog->findChildren<QTreeView*>()) {
                    // Columns may shrink no further than four digit widths.
                    view->header()->setMinimumSectionSize(view->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 4);
                    const int dateColumn = 3;
                    if (view->header()->count() > dateColumn) {
                        // The dates are written in the system's locale, which may be another than the program's:
                        // measured in both, on a date as wide as any.
                        const QDateTime widest(QDate(2026, 12, 28), QTime(23, 58, 58));
                        int wanted = 0;
                        for (const QLocale& locale : {QLocale(), QLocale::system()}) {
                            wanted = std::max(wanted, view->fontMetrics().horizontalAdvance(
                                                          locale.toString(widest, QLocale::ShortFormat)));
                        }
                        // Only widens: a section already wider than the measured date plus 24
                        // pixels keeps its size.
                        view->header()->resizeSection(dateColumn,
                                                      std::max(view->header()->sectionSize(dateColumn), wanted + 24));
                    }
                }
            }
        }
        // Every event passes on unchanged; the filter only adjusts columns.
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

bool InstallChineseTranslations(QCoreApplication& application) {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    QCoreApplication::installTranslator(new FileKindTranslator(&application));
    // The filter works on widgets, so it is installed only when the application is a QApplication.
    if (qobject_cast<QApplication*>(&application)) {
        application.installEventFilter(new FileDialogColumns(&application));
    }
    auto* translator = new QTranslator(&application);
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A failed load leaves this translator uninstalled and freed, while the file-kind
        // translator and the default locale stay in effect.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace quillet
