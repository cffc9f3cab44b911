#pragma once

// The help window: hot keys, usage notes and the about page, on three tabs.
// The main window's help command opens it on the usage notes, its about
// command on the about page.

#include <QDialog>
#include <memory>

class QDialogButtonBox;
class QTabWidget;
class QTextBrowser;
class QWidget;

namespace Ui {

// The help window's form, built in code.
class HelpDialog
{
public:
    void setupUi(QDialog *dialog);

    QTabWidget *tabWidget = nullptr;
    QWidget *tb_Hotkeys = nullptr;
    QTextBrowser *textBrowser_1 = nullptr;
    QWidget *tb_Notes = nullptr;
    QTextBrowser *textBrowser_2 = nullptr;
    QWidget *tb_About = nullptr;
    QTextBrowser *textBrowser_3 = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

} // namespace Ui

class HelpDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHotkeysTab = 0;
    static constexpr int kNotesTab = 1;
    static constexpr int kAboutTab = 2;

    explicit HelpDialog(QWidget *parent = nullptr);
    ~HelpDialog() override;

    // Choose the tab shown first.
    void showAboutTab();
    void showNotesTab();
    int currentTab() const;

    // The about page: title and version, then the build time in UTC.
    static QString aboutPage();

    Ui::HelpDialog *form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::HelpDialog> ui;
};
