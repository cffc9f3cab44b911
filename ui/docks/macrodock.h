#pragma once

// The Macros dock: one button per macro of the current device, in rows of
// three, and Manage, which edits the device's list in a dialog. A click
// sends the macro's text to the connected machine; one the machine did not
// take is said in a box, with why.

#include <QDockWidget>
#include <QList>
#include <QWidget>

enum class MacroRefusal;
class QGridLayout;
class QLabel;
class QPushButton;

class MacroWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MacroWidget(QWidget *parent = nullptr);

    // Matches the buttons to the current device's macros; without a
    // device nothing changes.
    void rebuild();
    // Sends macro index of the current device through the active protocol.
    void runMacro(int index);
    void retranslate();

    QGridLayout *grid() const { return m_grid; }
    QLabel *hintLabel() const { return m_hint; }
    const QList<QPushButton *> &buttons() const { return m_buttons; }
    QPushButton *pbManage = nullptr;

private slots:
    void onManageClicked();
    void onManageFinished(int result);
    void onMacroClicked();

private:
    void refused(MacroRefusal why);

    QGridLayout *m_grid = nullptr;
    QLabel *m_hint = nullptr;
    QList<QPushButton *> m_buttons;
};

class MacroDock : public QDockWidget
{
    Q_OBJECT
public:
    explicit MacroDock(QWidget *parent = nullptr);
    ~MacroDock() override;

    // The buttons of the current device's macros.
    void refresh();
    void retranslate();
    QSize sizeHint() const override { return QSize(320, 200); }

    MacroWidget *macroWidget() const { return m_widget; }

private:
    MacroWidget *m_widget = nullptr;
};
