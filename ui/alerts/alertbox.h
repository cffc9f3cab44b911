#pragma once

// The program's message boxes: modal QMessageBoxes with its own 64-pixel
// alert icons in place of the platform's, in three shapes (OK or Yes/No, OK
// plus one caller-captioned button, three caller-captioned buttons). A null
// parent means the main window, or no parent before it exists.
//
// None of these takes default arguments, so a call never meets the
// two-argument showAlertInformation of geometry/misc/alertinformation.h
// ambiguously.

#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Loads the five stock icons (information, question, warning, critical,
// success) and marks them loaded. The stock-icon wrappers call it on their
// first use; a missing resource gives a null pixmap.
void loadAlertIcons();

// OK alone (always true however the box closes), or Yes/No when yesNo
// (true exactly for Yes; Escape chooses No).
bool showAlertBox(const QString &title, const QString &text, const QPixmap &icon, bool yesNo,
                  bool defaultYes, QWidget *parent);
// The same without an icon; loads no icons.
bool showAlertBoxPlain(const QString &title, const QString &text, bool yesNo, bool defaultYes,
                       QWidget *parent);
bool showAlertInformation(const QString &title, const QString &text, bool yesNo, bool defaultYes,
                          QWidget *parent);
bool showAlertQuestion(const QString &title, const QString &text, bool yesNo, bool defaultYes,
                       QWidget *parent);
bool showAlertWarning(const QString &title, const QString &text, bool yesNo, bool defaultYes,
                      QWidget *parent);
bool showAlertCritical(const QString &title, const QString &text, bool yesNo, bool defaultYes,
                       QWidget *parent);
bool showAlertSuccess(const QString &title, const QString &text, bool yesNo, bool defaultYes,
                      QWidget *parent);

// The critical alert that refuses a job start or a resume while the
// machine's door is open.
void showDoorOpenAlert(QWidget *parent);
// The critical alert of a Stop the machine did not confirm: the job may
// still be running.
void showStopNotConfirmedAlert(QWidget *parent);
// The warning that ends a series of runs when the machine's link or card
// was lost under a run: it did not finish, and nothing runs on by itself.
void showRunCutOffAlert(QWidget *parent);

// OK and a second button carrying the caller's caption (an alternative
// action, not a cancel: Escape and closing choose OK). True for OK.
bool showAlertOkCancel(const QString &title, const QString &text, const QString &secondCaption,
                       const QPixmap &icon, bool defaultOk, QWidget *parent);
bool showAlertOkCancelCritical(const QString &title, const QString &text,
                               const QString &secondCaption, bool defaultOk, QWidget *parent);
bool showAlertOkCancelWarning(const QString &title, const QString &text,
                              const QString &secondCaption, bool defaultOk, QWidget *parent);

// Three buttons in caption order with the accept, destructive and reject
// roles; defaultIndex 0, 1 or 2 makes that caption the default, any other
// value none. Answers 0, 1 or 2 for the caption chosen; Escape and closing
// choose the third.
int showAlertChoice(const QString &title, const QString &text, const QString &first,
                    const QString &second, const QString &third, int defaultIndex,
                    const QPixmap &icon, QWidget *parent);
int showAlertChoiceCritical(const QString &title, const QString &text, const QString &first,
                            const QString &second, const QString &third, int defaultIndex,
                            QWidget *parent);
int showAlertChoiceQuestion(const QString &title, const QString &text, const QString &first,
                            const QString &second, const QString &third, int defaultIndex,
                            QWidget *parent);
int showAlertChoiceWarning(const QString &title, const QString &text, const QString &first,
                           const QString &second, const QString &third, int defaultIndex,
                           QWidget *parent);

// Widths the boxes are held open at, pixels.
inline constexpr int kAlertOkCancelMinimumWidth = 400;
inline constexpr int kAlertChoiceMinimumWidth = 500;
// Added to the second button's own width so that long captions fit.
inline constexpr int kAlertSecondButtonMargin = 20;

enum class AlertBoxShape { OkOrYesNo, OkPlusButton, ThreeButtons };
enum class AlertBoxIcon { None, Information, Question, Warning, Critical, Success, Custom };

// The stock icon of a kind once loaded (a null pixmap before, and for None
// and Custom), whether they are loaded, and freeing them again (the set
// otherwise lives until the process ends).
QPixmap alertIcon(AlertBoxIcon kind);
bool alertIconsLoaded();
void freeAlertIcons();

// What a box would show, handed to the answering handler.
struct AlertBoxRequest
{
    AlertBoxShape shape = AlertBoxShape::OkOrYesNo;
    AlertBoxIcon icon = AlertBoxIcon::None;
    QString title;
    QString text;
    bool yesNo = false; // the OK or Yes/No shape only
    // The caller's captions: the second button's, or the three.
    QStringList captions;
    // The default button: 0 the first (Yes, OK), 1 the second (No, the
    // second caption), 2 the third; -1 none (the single OK box, or a
    // three-button index out of range).
    int defaultIndex = -1;
    QWidget *parent = nullptr; // as the caller gave it
};

// What showAlertChoiceClicked answers for Escape or closing the box, and
// what the answering handler returns to escape a box; showAlertChoice and
// its wrappers read it, as Escape, as the third button.
inline constexpr int kAlertEscaped = -1;

// The three-button box for a caller to whom the third button and Escape
// mean different things: 0, 1 or 2 for the button clicked, kAlertEscaped
// for Escape or closing. The stock kinds take their icon, the others none.
int showAlertChoiceClicked(AlertBoxIcon kind, const QString &title, const QString &text,
                           const QString &first, const QString &second, const QString &third,
                           int defaultIndex, QWidget *parent);

// Answers the boxes in place of the user (tests, scripted runs): it gets
// the request and returns the index of the button it chose, 0 for the
// first (Yes, OK), 1 for the second, 2 for the third, or kAlertEscaped
// for Escape. An empty handler brings the real boxes back.
using AlertHandler = std::function<int(const AlertBoxRequest &request)>;
void setAlertHandler(AlertHandler handler);
