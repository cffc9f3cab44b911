// The Faelite 2 lens cleaning wizards.

#include "ui/wizards/faelite/faelitelenscleanwizard.h"

#include "CoreGui/laser/connection/connection.h"
#include "app/core/appstate.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/jobroadhost.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

const char *const kBackground = ":/res/faelite/ombrel_bulb_blur.png";

// One row of a page table. The texts are only marked for translation here and go through tr() when
// a page is built, so the context in each QT_TRANSLATE_NOOP must stay the name of the wizard class
// that shows it. A null heading marks the closing page, which then has no photograph either.
struct PageText
{
    const char *object;
    // Where it is not -1, it equals the page's id: wp_Page_10 is page 9 and step 9. The G-code is
    // looked up by this number and not by the id, so inserting a row shifts the ids but leaves
    // each move with its page.
    int step; // the G-code step, -1 for a plain page
    const char *photo;
    const char *heading;
    const char *instructions;
};

// The first generation's pages in page order.
const PageText kPages[] = {
    {"wpTitle_01", 0, ":/res/faelite/000_Title.png", QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "This wizard will guide you through cleaning your Faelite 2 lens."),
     QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "IMPORTANT: your Faelite 2 must be powered on and connected to Vantor before proceeding.")},
    {"wp_Page_02", -1, ":/res/faelite/002_Step_02.jpg", QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Detach the lens housing"), QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Loosen the set screw on the back of the laser unit with the 1.5 mm hex tool.")},
    {"wp_Page_03", 2, ":/res/faelite/003_Step_03.jpg", QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Remove the lens housing"), QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Support the lens housing with one hand. Press Continue to raise the Laser Unit and release it.")},
    {"wp_Page_04", 3, ":/res/faelite/004_Step_04.jpg", QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Protect the lens housing"), QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Wrap the lens housing in lens tissue and remove the silicone aperture nozzle.")},
    {"wp_Page_05", -1, ":/res/faelite/005_Step_05.jpg", QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Remove the lens"), QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Remove the achromatic lens with the lens removal tool. Hold it by its sides only.")},
    {"wp_Page_06", -1, ":/res/faelite/006_Step_06.jpg", QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Examine the lens"), QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Look for scratches or discoloration and note which side of the lens is flatter.")},
    {"wp_Page_07", -1, ":/res/faelite/007_Step_07.jpg", QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Clean the lens"), QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Clean the lens with a fresh lens wipe, then with a lens pen once it is dry.")},
    {"wp_Page_08", -1, ":/res/faelite/008_Step_08.jpg", QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Re-install the lens"), QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Put the lens back with its flatter side outward and fasten the retaining ring.")},
    {"wp_Page_09", -1, ":/res/faelite/009_Step_09.jpg", QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Re-install the aperture nozzle"), QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Seat the aperture nozzle evenly in its groove.")},
    {"wp_Page_10", 9, ":/res/faelite/010_Step_10.jpg", QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Re-insert the lens housing"), QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Hold the lens housing under the laser unit. Press Continue to lower the Laser Unit over it.")},
    {"wp_Page_11", 10, ":/res/faelite/011_Step_11.jpg", QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Re-attach the lens housing"), QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Align the set screw with the recess, push the housing up and fasten the screw. Remove the hex tool, "
     "then press Continue.")},
    {"wp_Page_12", 11, nullptr, nullptr, QT_TRANSLATE_NOOP("FaeliteLensCleanWizard",
     "Well done!\n\nThe lens cleaning is complete.\n\nThe focal point may have shifted: run the optics "
     "calibration after each cleaning.")},
};

// The second generation's pages: heading, instruction, photograph.
const PageText kPages2[] = {
    {"wp_Page_01", -1, ":/res/faelite/gen2_lens_cap.jpg", QT_TRANSLATE_NOOP("FaeliteLensCleanWizard2",
     "Remove the lens"), QT_TRANSLATE_NOOP("FaeliteLensCleanWizard2",
     "Remove the silicone nozzle, then unscrew the lens cap clockwise.")},
    {"wp_Page_02", -1, ":/res/faelite/gen2_lens_orientation.jpg", QT_TRANSLATE_NOOP("FaeliteLensCleanWizard2",
     "Lens orientation"), QT_TRANSLATE_NOOP("FaeliteLensCleanWizard2",
     "Note the orientation of the lens and the position of the O-ring.")},
    {"wp_Page_03", -1, ":/res/faelite/gen2_lens_clean.jpg", QT_TRANSLATE_NOOP("FaeliteLensCleanWizard2",
     "Clean the lens"), QT_TRANSLATE_NOOP("FaeliteLensCleanWizard2",
     "Clean both surfaces with a fresh lens wipe, then remove any residue with lens tissue once dry.")},
    {"wp_Page_04", -1, ":/res/faelite/gen2_lens_orientation.jpg", QT_TRANSLATE_NOOP("FaeliteLensCleanWizard2",
     "Reassemble the lens cap."), QT_TRANSLATE_NOOP("FaeliteLensCleanWizard2",
     "Put the O-ring and the lens back into the cap, curved side as shown.")},
    {"wp_Page_05", -1, ":/res/faelite/gen2_lens_reinstall.jpg", QT_TRANSLATE_NOOP("FaeliteLensCleanWizard2",
     "Reinstall lens."), QT_TRANSLATE_NOOP("FaeliteLensCleanWizard2",
     "Screw the lens counter-clockwise into the housing without over-tightening, then reinstall the silicone "
     "nozzle.")},
};

QFont headingFont(const QFont &base)
{
    QFont font(base);
    font.setPointSize(10);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The label takes the size of its picture up to 745 x 365. A larger one is squeezed into that box
// without keeping its proportions: 1490 x 730 fits exactly at half size, while a square one would
// come out wide. A null photo gives an empty label.
QLabel *photoLabel(const char *photo, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setMaximumSize(745, 365);
    label->setScaledContents(true);
    if (photo)
        label->setPixmap(QPixmap(QLatin1String(photo)));
    return label;
}

QVBoxLayout *pageLayout(QWizardPage *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(6);
    layout->setContentsMargins(3, 1, 3, 1);
    return layout;
}

// Shared by both wizards. The button layout names no Cancel button, so the row offers just Back,
// Continue and Finish.
void commonSetUp(QWizard &wizard)
{
    wizard.setWizardStyle(QWizard::MacStyle);
    wizard.setButtonText(QWizard::NextButton, QWizard::tr("Continue"));
    wizard.setButtonLayout({QWizard::Stretch, QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton});
    wizard.setPixmap(QWizard::BackgroundPixmap, QPixmap(QLatin1String(kBackground)));
    wizard.setFixedSize(970, 560);
}

} // namespace

// The moves to make when a page is left forward. G28.3 gives the height just reached a new Z value
// without moving, so the absolute targets add up to strokes of 60 mm. After step 0 the unit stands
// at Z0; step 2 raises it by 60 and calls that Z50; step 9 goes from 50 to -10, 60 down again, and
// calls that Z0; step 11 raises it by 60 once more and then moves to X0 Y300. A changed target
// needs its G28.3 value and the opposite stroke changed with it.
QByteArray FaeliteClean_SendGCode::forwardGCode(int step)
{
    switch (step) {
    case 0:
        return QByteArrayLiteral("G0X250Y150\nG0Z-10\nG28.3Z0\n");
    case 2:
        return QByteArrayLiteral("G0Z60\nG28.3Z50\n");
    case 9:
        return QByteArrayLiteral("G0Z-10\nG28.3Z0\n");
    case 11:
        return QByteArrayLiteral("G0Z60\nG28.3Z50\nG0X0Y300\n");
    default:
        return {};
    }
}

// Undoes the stroke that led to the page. Step 3 is reached after the raise of step 2, with Z at
// 50, so going to -10 lowers the unit by the same 60 mm; step 10 is reached after the lowering of
// step 9, with Z at 0, so going to 60 raises it again. Afterwards Z has the value the forward move
// of the earlier page starts from.
QByteArray FaeliteClean_SendGCode::backwardGCode(int step)
{
    switch (step) {
    case 3:
        return QByteArrayLiteral("G0Z-10\nG28.3Z0\n");
    case 10:
        return QByteArrayLiteral("G0Z60\nG28.3Z50\n");
    default:
        return {};
    }
}

bool sendLensGCode(const QByteArray &gcode, QWidget *parent)
{
    // A step without a move in this direction counts as taken, so such pages turn even when there
    // is no job road host.
    if (gcode.isEmpty())
        return true;
    JobRoadHost *host = jobRoadHost();
    // Without a host a real sequence counts as not taken, and the user gets the same warning as
    // for a refusal. Status 0 is the one result that lets the page turn.
    const int status = host ? host->sendGCodeToController(gcode, true, false, false) : kGCodeNotTaken;
    if (status == 0)
        return true;
    showAlertWarning(QWizard::tr("The machine did not move"),
                     QWizard::tr("The machine did not take the move of the laser unit. Wait until it has "
                                 "finished what it is doing, then try again."),
                     false, false, parent);
    return false;
}

// QWizard calls this before it leaves the page by Next or Finish, and a false result keeps the
// page open. Pressing the button again sends the same sequence again.
bool FaeliteClean_SendGCode::validatePage()
{
    return sendLensGCode(forwardGCode(step), this);
}

// The wizard has no hook of its own that can refuse a step back, as cleanupPage() returns nothing;
// goBack() therefore calls this before it changes the page.
bool FaeliteClean_SendGCode::leaveBackward()
{
    return sendLensGCode(backwardGCode(step), this);
}

FaeliteLensCleanWizard::FaeliteLensCleanWizard(QWidget *parent) : QWizard(parent)
{
    buildForm();
    commonSetUp(*this);
    // Back sends the page's reverse move first, and stays when it was refused.
    QAbstractButton *backButton = button(QWizard::BackButton);
    // The wizard's own connection from this button calls back() directly. Left in place, it would
    // turn the page even after a refused move, and turn two pages after an accepted one.
    disconnect(backButton, nullptr, this, nullptr);
    connect(backButton, &QAbstractButton::clicked, this, &FaeliteLensCleanWizard::goBack);
    m_connected = true;
    // Makes the first tick set the Next button whatever state it finds; without it, a connection
    // that is open from the start would look like no change from m_connected and Next would stay
    // disabled.
    m_initialised = false;
    m_timerId = startTimer(kTickMs, Qt::CoarseTimer);
    button(QWizard::NextButton)->setEnabled(false);
}

FaeliteLensCleanWizard::~FaeliteLensCleanWizard()
{
    if (m_timerId)
        killTimer(m_timerId);
}

// Builds the pages from kPages. Two counters run side by side: id numbers all pages from 0, number
// only those with a "STEP" heading.
void FaeliteLensCleanWizard::buildForm()
{
    setObjectName(QStringLiteral("FaeliteLensCleanWizard"));
    setWindowTitle(tr("Faelite 2 Lens Clean Wizard"));
    int id = 0;
    int number = 0;
    for (const PageText &text : kPages) {
        QWizardPage *page = nullptr;
        // Any step from 0 up gets the page class that can move the unit, including steps 3 and 10,
        // whose forward sequence is empty and which move only on Back.
        if (text.step >= 0) {
            auto *gcodePage = new FaeliteClean_SendGCode;
            gcodePage->step = text.step;
            page = gcodePage;
        } else {
            page = new QWizardPage;
        }
        page->setObjectName(QLatin1String(text.object));
        QVBoxLayout *layout = pageLayout(page);
        const bool title = id == 0;
        // Has to be known before the heading is used: the closing row has a null heading, so it
        // takes the branch that shows just its centred text.
        const bool last = !text.heading;
        if (last) {
            layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
            auto *done = new QLabel(tr(text.instructions), page);
            QFont font = done->font();
            font.setPointSize(12);
            done->setFont(font);
            done->setAlignment(Qt::AlignCenter);
            done->setWordWrap(true);
            layout->addWidget(done);
            layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        } else {
            auto *heading = new QLabel(page);
            heading->setObjectName(QStringLiteral("lblHeading"));
            if (title) {
                heading->setText(tr(text.heading));
                heading->setAlignment(Qt::AlignCenter);
            } else {
                // The title page is not counted, so wp_Page_02 is shown as "STEP 1:" and
                // wp_Page_11 as "STEP 10:".
                ++number;
                heading->setText(tr("STEP %1:").arg(number) + QLatin1Char('\n') + tr(text.heading));
                heading->setFont(headingFont(heading->font()));
                heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            }
            layout->addWidget(heading);
            layout->addWidget(photoLabel(text.photo, page), 0, Qt::AlignHCenter);
            auto *instructions = new QLabel(tr(text.instructions), page);
            instructions->setObjectName(QStringLiteral("lblInstructions"));
            instructions->setAlignment(title ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
            // Wrapping begins with the fifth numbered step, wp_Page_06; on the title and the first
            // four steps the text stays on one line and has to fit the fixed window width.
            instructions->setWordWrap(number >= 5);
            layout->addWidget(instructions);
        }
        // The wizard takes ownership of the page. Ids rise in table order, which is the order Next
        // follows by default, and checkConnection() relies on the title page having id 0.
        setPage(id++, page);
    }
}

// Plain pages fail the cast and go straight back. A page of the G-code class without a reverse
// sequence does so too, because its empty sequence counts as taken.
void FaeliteLensCleanWizard::goBack()
{
    if (auto *page = qobject_cast<FaeliteClean_SendGCode *>(currentPage()); page && !page->leaveBackward())
        return;
    back();
}

void FaeliteLensCleanWizard::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        checkConnection();
    else
        QWizard::timerEvent(event);
}

void FaeliteLensCleanWizard::checkConnection()
{
    // The connection is watched on the title page only. Later pages leave Next alone, and a lost
    // machine shows there when a sequence is refused.
    if (currentId() != 0)
        return;
    Connection *connection = appState().connection;
    const bool connected = connection && connection->isOpen();
    QAbstractButton *next = button(QWizard::NextButton);
    if (connected) {
        // Acts on a change and not on every tick: the first check enables Next because
        // m_initialised is still false, further checks with the connection open do nothing, and
        // one that finds it open after a loss enables Next again.
        if (!(m_connected && m_initialised)) {
            m_connected = true;
            next->setEnabled(true);
        }
    } else if (m_connected || !m_initialised) {
        // Reached on the first check without a connection or when an open one has gone; while it
        // stays closed, nothing is set again.
        m_connected = false;
        next->setEnabled(false);
    }
    m_initialised = true;
}

// Needs no connection, timer or page class of its own, since none of its pages moves the laser
// unit. There is no title page, so the heading number is simply the id plus one.
FaeliteLensCleanWizard2::FaeliteLensCleanWizard2(QWidget *parent) : QWizard(parent)
{
    setObjectName(QStringLiteral("FaeliteLensCleanWizard2"));
    setWindowTitle(tr("Faelite 2 Lens Clean Wizard (Gen 2)"));
    int id = 0;
    for (const PageText &text : kPages2) {
        auto *page = new QWizardPage;
        page->setObjectName(QLatin1String(text.object));
        QVBoxLayout *layout = pageLayout(page);
        auto *heading = new QLabel(tr("Step %1").arg(id + 1) + QLatin1Char('\n') + tr(text.heading), page);
        heading->setFont(headingFont(heading->font()));
        heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        layout->addWidget(heading);
        layout->addWidget(photoLabel(text.photo, page), 0, Qt::AlignHCenter);
        auto *instructions = new QLabel(tr(text.instructions), page);
        QFont font = instructions->font();
        font.setPointSize(10);
        instructions->setFont(font);
        instructions->setAlignment(Qt::AlignCenter);
        instructions->setWordWrap(true);
        layout->addWidget(instructions);
        setPage(id++, page);
    }
    commonSetUp(*this);
}
