// The Faelite focus calibration wizards.

#include "ui/wizards/faelite/faelitecalibratewizard.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "model/document/laserdevice.h"
#include "model/shapes/imagedecoder.h"
#include "ui/dialogs/jobroadhost.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

// Guides the user through burning a focus pattern, reading the best line off the card and storing
// it as the device's "CalibrationZOffset". The shared base builds illustrated pages, polls the
// connection while the first page is on show and decides in validateCurrentPage() whether a page
// may be left. The two wizards add their pages and, on entering a certain one, send a program or
// command and report the outcome through noteSent(). The value pages load the stored offset and
// save the chosen one, which a write function, when set, passes on at Finish.
const char *const kBackground = ":/res/faelite/ombrel_bulb_blur.png";
// raiseCalibrationZ() leaves a Z of exactly this height as it is.
constexpr int kClearanceZ = 50;

// "CalibrationZOffset", 0 when missing or not a number.
float storedOffset(const LaserDevice *device)
{
    float offset = 0.0f;
    if (!device || !device->getSettingFloat("CalibrationZOffset", offset))
        return 0.0f;
    return offset;
}

QFont instructionFont(const QFont &base)
{
    QFont font(base);
    font.setPointSize(13);
    return font;
}

} // namespace

QByteArray raiseCalibrationZ(const QByteArray &program, int by)
{
    // Copies the program byte by byte and rewrites the whole number after a capital Z. With by =
    // 5, "Z10" becomes "Z15", "Z50" stays, and "Z10.5" becomes "Z15.5", as the digits end at the
    // point and the rest is copied unchanged.
    QByteArray out;
    // An eighth more room for numbers that gain a digit, such as 8 becoming 13; it spares
    // reallocation and is no limit.
    out.reserve(program.size() + program.size() / 8);
    const qsizetype n = program.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = program[i];
        out += c;
        if (c != 'Z')
            continue;
        qsizetype end = i + 1;
        while (end < n && program[end] >= '0' && program[end] <= '9')
            ++end;
        const QByteArray digits = program.mid(i + 1, end - i - 1);
        // Digit runs of the program are short; a run too long to read
        // counts as none rather than wrapping round.
        bool ok = false;
        const int value = digits.isEmpty() ? 0 : digits.toInt(&ok);
        const int raised = (digits.isEmpty() || ok) ? (value == kClearanceZ ? value : value + by) : by;
        out += QByteArray::number(raised);
        // The digits are already replaced, and the loop's own ++i then lands on the first
        // character after them.
        i = end - 1;
    }
    return out;
}

// ---- the shared frame ----

FaeliteCalibrateWizardBase::FaeliteCalibrateWizardBase(QWidget *parent, LaserDevice *device)
    : QWizard(parent), m_device(device)
{
    resize(1019, 599);
    setMinimumSize(542, 566);
}

FaeliteCalibrateWizardBase::~FaeliteCalibrateWizardBase() = default;

void FaeliteCalibrateWizardBase::finishSetUp()
{
    setWizardStyle(QWizard::MacStyle);
    // This pair makes the first checkDetection() on the first page write its text whatever it
    // finds: when connected because m_shown is false, when not because m_detected is true.
    m_detected = true;
    m_shown = false;
    startTimer(kTickMs, Qt::CoarseTimer);
    button(QWizard::NextButton)->setEnabled(false);
    setPixmap(QWizard::BackgroundPixmap, QPixmap(QLatin1String(kBackground)));
    // Has to run from the derived constructor, after the widgets are named: by then metaObject()
    // is the derived class's, so its slots are found. Called from the base constructor it would
    // see neither those slots nor the children.
    QMetaObject::connectSlotsByName(this);
}

QDoubleSpinBox *FaeliteCalibrateWizardBase::offsetBox(QWidget *parent, const char *name)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // Offsets are held to tenths: a stored 0.26 shows as 0.3. setValue() also limits a value to
    // the range below.
    box->setDecimals(1);
    box->setRange(kOffsetMin, kOffsetMax);
    box->setValue(0.0);
    box->setFont(instructionFont(box->font()));
    box->setAlignment(Qt::AlignCenter);
    return box;
}

QWizardPage *FaeliteCalibrateWizardBase::illustratedPage(QWizardPage *page, const char *name, const QString &picture,
                                                         const QSize &maximum)
{
    page->setObjectName(QLatin1String(name));
    // Callers cast page->layout() to QVBoxLayout and showFailure() appends to it, so the layout
    // must keep this type.
    auto *layout = new QVBoxLayout(page);
    auto *illustration = new QLabel(page);
    illustration->setObjectName(QStringLiteral("lblIllustration"));
    // The picture is stretched to the label without keeping its proportions, so the maximum size
    // has to suit the picture's shape.
    illustration->setScaledContents(true);
    illustration->setMaximumSize(maximum);
    illustration->setPixmap(QPixmap::fromImage(decodePictureFile(picture).image));
    layout->addWidget(illustration, 0, Qt::AlignHCenter);
    return page;
}

QLabel *FaeliteCalibrateWizardBase::instruction(const QString &text, QWidget *parent, bool left)
{
    auto *label = new QLabel(text, parent);
    label->setFont(instructionFont(label->font()));
    label->setWordWrap(true);
    label->setAlignment(left ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    return label;
}

QLabel *FaeliteCalibrateWizardBase::failureLabel(const QWizardPage *page)
{
    // Null means showFailure() has not run for this page yet, as the label is made on first use.
    return page ? page->findChild<QLabel *>(QStringLiteral("lblFailure"), Qt::FindDirectChildrenOnly) : nullptr;
}

void FaeliteCalibrateWizardBase::showFailure(QWizardPage *page, const QString &text)
{
    if (!page)
        return;
    QLabel *label = failureLabel(page);
    if (!label) {
        label = instruction(QString(), page);
        label->setObjectName(QStringLiteral("lblFailure"));
        label->setStyleSheet(QStringLiteral("color: darkred"));
        // The page must already have its layout, which illustratedPage() gives it.
        page->layout()->addWidget(label);
    }
    label->setText(text);
    // An empty text hides the label but keeps it for the next failure.
    label->setVisible(!text.isEmpty());
}

QString FaeliteCalibrateWizardBase::buttonCaption(QWizard::WizardButton which) const
{
    // As the style shows it ("< &Back", "Go Back"), without its decoration.
    QString caption = buttonText(which);
    caption.remove(QLatin1Char('&')).remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    // Trimmed last, since taking out the "<" of "< &Back" leaves a leading space.
    return caption.trimmed();
}

void FaeliteCalibrateWizardBase::noteSent(int pageId, bool taken, const QString &failure)
{
    // validateCurrentPage() holds the user on this page while the outcome is a refusal; a later
    // send that is taken lifts the hold and hides the message.
    m_sendPage = pageId;
    m_sentTaken = taken;
    showFailure(page(pageId), taken ? QString() : failure);
}

bool FaeliteCalibrateWizardBase::validateCurrentPage()
{
    // Nothing was burnt: a value read off the card now would be an old burn's.
    if (currentId() == m_sendPage && !m_sentTaken)
        return false;
    // The base call runs the page's validatePage(), which puts the chosen value in the device's
    // settings. storedOffset() below reads it from there, so this has to come first.
    if (!QWizard::validateCurrentPage())
        return false;
    // A nextId() of -1 marks the last page, so the write belongs to Finish alone. Without a write
    // function Finish simply passes.
    if (nextId() != -1 || !m_writeOffset)
        return true;
    // A failed write keeps the wizard open, and pressing Finish again repeats all the checks. The
    // value stays in the device's settings meanwhile.
    if (!m_writeOffset(storedOffset(m_device))) {
        showFailure(currentPage(), tr("The calibration value could not be written to the machine's card. Check "
                                      "that it is connected and idle, then press Finish again."));
        return false;
    }
    showFailure(currentPage(), QString());
    return true;
}

void FaeliteCalibrateWizardBase::timerEvent(QTimerEvent *event)
{
    Q_UNUSED(event);
    checkDetection();
}

void FaeliteCalibrateWizardBase::checkDetection()
{
    // Later pages are not disturbed by a connection that drops. Before the wizard is shown
    // currentId() is -1, so nothing is written then either.
    if (currentId() != 0)
        return;
    Connection *connection = appState().connection;
    const bool connected = connection && connection->isOpen();
    if (connected) {
        // Label and button are touched on the first pass or a change of state; repeated ticks
        // leave them alone.
        if (!(m_detected && m_shown)) {
            m_detected = true;
            button(QWizard::NextButton)->setEnabled(true);
            lblConnectStatus->setText(tr("Faelite detected. You are ready to start the calibration process."));
        }
    } else if (m_detected || !m_shown) {
        m_detected = false;
        lblConnectStatus->setText(tr("Faelite not detected. Ensure it is turned on and connected via USB."));
        button(QWizard::NextButton)->setEnabled(false);
    }
    m_shown = true;
}

// ---- Faelite 2 / Core ----

Faelite2CalibrateWizard::Faelite2CalibrateWizard(QWidget *parent, LaserDevice *device)
    : FaeliteCalibrateWizardBase(parent, device)
{
    setObjectName(QStringLiteral("Faelite2CalibrateWizard"));
    setWindowTitle(tr("Faelite2 Calibration"));
    const QSize firstSize(745, 366), otherSize(745, 365);
    // Two digits, padded with a zero: picture(3) names Calibration_Lineart_03.png.
    auto picture = [](int n) { return QStringLiteral(":/res/faelite/Calibration_Lineart_%1.png").arg(n, 2, 10, QLatin1Char('0')); };

    QWizardPage *page1 = illustratedPage(new QWizardPage, "wizardPage1", picture(1), firstSize);
    // checkDetection() writes to this label, so a derived constructor has to set it before the
    // timer's first tick.
    lblConnectStatus = instruction(QStringLiteral("<html><head/><body><p>") +
                                       tr("Faelite 2 not detected. Ensure it is turned on and connected via USB.") +
                                       QStringLiteral("</p></body></html>"),
                                   page1);
    lblConnectStatus->setObjectName(QStringLiteral("lblConnectStatus"));
    lblConnectStatus->setMinimumHeight(20);
    page1->layout()->addWidget(lblConnectStatus);
    // setPage() takes ownership of the page, which was made without a parent. Id 0 is the page
    // checkDetection() watches.
    setPage(0, page1);

    QWizardPage *page2 = illustratedPage(new QWizardPage, "wizardPage2", picture(2), otherSize);
    QLabel *nozzle = instruction(tr("Remove the rubber aperture nozzle."), page2);
    nozzle->setMinimumWidth(450);
    page2->layout()->addWidget(nozzle);
    setPage(1, page2);

    QWizardPage *page3 = illustratedPage(new QWizardPage, "wizardPage3", picture(3), otherSize);
    auto *supportRow = new QHBoxLayout;
    supportRow->addWidget(instruction(tr("Choose the type of support you are using:"), page3, true));
    supportRow->addWidget(instruction(tr("Position a FOCUS calibration card in the center of your workspace."), page3, true));
    static_cast<QVBoxLayout *>(page3->layout())->addLayout(supportRow);
    cbSupportHeight = new QComboBox(page3);
    cbSupportHeight->setObjectName(QStringLiteral("cbSupportHeight"));
    cbSupportHeight->addItem(tr("Silicone Mats (10mm)"));
    // sendProgram() goes by position: row 1 is the tray, so a row inserted above it would shift
    // that choice.
    cbSupportHeight->addItem(tr("Metal Cutting Tray (26mm)"));
    cbSupportHeight->setCurrentIndex(0);
    page3->layout()->addWidget(cbSupportHeight);
    setPage(2, page3);

    QWizardPage *page4 = illustratedPage(new QWizardPage, "wizardPage4", picture(4), otherSize);
    page4->layout()->addWidget(instruction(
        tr("Close the lid and press the laser 'Enable' button on the right corner.\nIt will light up RED when enabled."),
        page4, true));
    setPage(3, page4);

    QWizardPage *page5 = illustratedPage(new FaeliteEnterCalibratePage, "wizardPage5", picture(5), otherSize);
    page5->layout()->setSpacing(4);
    page5->layout()->addWidget(instruction(
        tr("Choose the numbers that correspond with the thinnest lines and enter their values below:"), page5, true));
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(new QLabel(tr("Thinnest vertical line"), page5));
    sbCalibrateVertical = offsetBox(page5, "sbCalibrateVertical");
    valueRow->addWidget(sbCalibrateVertical);
    valueRow->addWidget(new QLabel(tr("Thinnest horizontal line"), page5));
    sbCalibrateHorizontal = offsetBox(page5, "sbCalibrateHorizontal");
    valueRow->addWidget(sbCalibrateHorizontal);
    static_cast<QVBoxLayout *>(page5->layout())->addLayout(valueRow);
    lblComputedCalibration = new QLabel(tr("Computed calibration value:"), page5);
    lblComputedCalibration->setObjectName(QStringLiteral("lblComputedCalibration"));
    page5->layout()->addWidget(lblComputedCalibration);
    // The page-change slot and sendProgram() use this id as a plain 4; moving the page means
    // changing them too.
    setPage(4, page5);

    QWizardPage *page6 = illustratedPage(new QWizardPage, "wizardPage6", picture(6), otherSize);
    page6->layout()->addWidget(instruction(tr("Re-attach the aperture nozzle."), page6));
    setPage(5, page6);

    finishSetUp();
}

float Faelite2CalibrateWizard::computedValue() const
{
    // The mean of both readings: 1.2 vertical and 1.6 horizontal give 1.4.
    return (float(sbCalibrateVertical->value()) + float(sbCalibrateHorizontal->value())) * 0.5f;
}

void Faelite2CalibrateWizard::on_Faelite2CalibrateWizard_currentIdChanged(int id)
{
    if (id == 4)
        sendProgram();
}

void Faelite2CalibrateWizard::sendProgram()
{
    QFile file(programPath);
    if (!file.open(QIODevice::ReadOnly)) {
        // Noted as not taken, so Next does not leave the page although nothing was sent.
        noteSent(4, false, tr("The calibration program could not be read, so no pattern was burnt."));
        return;
    }
    QByteArray program = file.readAll();
    // Row 0 sends the program as the file holds it; row 1 raises the heights in this copy, and the
    // file stays unchanged.
    if (cbSupportHeight->currentIndex() == 1)
        program = raiseCalibrationZ(program, kTrayRaise);
    JobRoadHost *host = jobRoadHost();
    // Zero is the one result that counts as taken; a missing host counts as a refusal.
    const bool taken = host && host->sendGCodeToController(program, true, false, false) == 0;
    // Back and Next work as a retry because entering the page again fires currentIdChanged, which
    // sends anew. Their captions come from the buttons, so the text matches what the user sees.
    noteSent(4, taken,
             tr("The machine did not take the calibration program (it is busy or not connected), so no pattern "
                "was burnt. %1, then %2 sends it again.")
                 .arg(buttonCaption(QWizard::BackButton), buttonCaption(QWizard::NextButton)));
}

void Faelite2CalibrateWizard::on_sbCalibrateVertical_valueChanged(double)
{
    // The slot's argument is not needed, as computedValue() reads both boxes; the horizontal slot
    // can therefore simply call this one.
    lblComputedCalibration->setText(tr("Computed calibration value: %1 mm").arg(double(computedValue()), 0, 'f', 1));
}

void Faelite2CalibrateWizard::on_sbCalibrateHorizontal_valueChanged(double value)
{
    on_sbCalibrateVertical_valueChanged(value);
}

// ---- Faelite Pro ----

Faelite3CalibrateWizard::Faelite3CalibrateWizard(QWidget *parent, LaserDevice *device)
    : FaeliteCalibrateWizardBase(parent, device)
{
    setObjectName(QStringLiteral("Faelite3CalibrateWizard"));
    setWindowTitle(tr("Faelite Pro Calibration"));

    QWizardPage *page1 =
        illustratedPage(new QWizardPage, "wizardPage1", QStringLiteral(":/res/faelite/Calibration_Lineart_01.png"),
                        QSize(745, 366));
    lblConnectStatus = instruction(QStringLiteral("<html><head/><body><p>") +
                                       tr("Faelite Pro not detected. Ensure it is turned on and connected via USB.") +
                                       QStringLiteral("</p></body></html>"),
                                   page1);
    lblConnectStatus->setObjectName(QStringLiteral("lblConnectStatus"));
    lblConnectStatus->setMinimumHeight(20);
    page1->layout()->addWidget(lblConnectStatus);
    setPage(0, page1);

    QWizardPage *page2 = illustratedPage(new QWizardPage, "wizardPage2",
                                         QStringLiteral(":/res/faelite/FaelitePro_FocusBed.jpg"), QSize(654, 365));
    page2->layout()->addWidget(instruction(
        tr("Position a focus calibration card in the centre of the cutting tray and close the lid."), page2));
    setPage(1, page2);

    QWizardPage *page3 = illustratedPage(new QWizardPage, "wizardPage3",
                                         QStringLiteral(":/res/faelite/FaelitePro_FunctionButton.jpg"), QSize(600, 365));
    page3->layout()->addWidget(instruction(tr("Press the function button to start the calibration"), page3));
    setPage(2, page3);

    QWizardPage *page4 = illustratedPage(new Faelite3EnterCalibratePage, "wizardPage4",
                                         QStringLiteral(":/res/faelite/FaelitePro_FocusCard.jpg"), QSize(597, 365));
    page4->layout()->setSpacing(4);
    page4->layout()->addWidget(
        instruction(tr("Select the number above the thinnest section of the horizontal line:"), page4));
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(new QLabel(tr("Thinnest point:"), page4));
    sbCalibrate = offsetBox(page4, "sbCalibrate");
    valueRow->addWidget(sbCalibrate);
    static_cast<QVBoxLayout *>(page4->layout())->addLayout(valueRow);
    // This is the last page: Finish first stores the value through its validatePage() and then
    // runs the write function, in one pass.
    setPage(3, page4);

    finishSetUp();
}

void Faelite3CalibrateWizard::on_Faelite3CalibrateWizard_currentIdChanged(int id)
{
    // Page 2 asks for the button press, so the command goes out as that page comes up.
    if (id != 2)
        return;
    // The machine burns its own pattern once its button is pressed.
    Protocol *protocol = appState().protocol;
    // Without a protocol nothing is sent, and that counts as a refusal which holds the user on
    // page 2.
    const bool taken = protocol && protocol->sendCommand("M23 /system/focuscheck.bin", false);
    noteSent(2, taken,
             tr("The machine did not take the focus check (it is busy or not connected), so its button burns no "
                "pattern. %1, then %2 sends it again.")
                 .arg(buttonCaption(QWizard::BackButton), buttonCaption(QWizard::NextButton)));
}

// ---- the value pages ----

void FaeliteEnterCalibratePage::initializePage()
{
    // The page reaches its boxes through the wizard; in a wizard of another type the cast gives
    // null and nothing is loaded.
    auto *owner = qobject_cast<Faelite2CalibrateWizard *>(wizard());
    if (!owner)
        return;
    m_device = owner->device();
    const float offset = storedOffset(m_device);
    // Both boxes start at the stored offset, so their mean is that offset too, rounded to tenths.
    // A box whose value changes fires valueChanged, which refreshes the computed text.
    owner->sbCalibrateVertical->setValue(double(offset));
    owner->sbCalibrateHorizontal->setValue(double(offset));
}

bool FaeliteEnterCalibratePage::validatePage()
{
    auto *owner = qobject_cast<Faelite2CalibrateWizard *>(wizard());
    // m_device comes from initializePage(), which QWizard runs before showing the page. Without a
    // device nothing is stored, yet the page passes.
    if (owner && m_device)
        m_device->setSettingFloat("CalibrationZOffset", owner->computedValue());
    return true;
}

void Faelite3EnterCalibratePage::initializePage()
{
    auto *owner = qobject_cast<Faelite3CalibrateWizard *>(wizard());
    if (!owner)
        return;
    m_device = owner->device();
    // storedOffset() accepts a null device and gives 0 for it, so the box needs no check of its
    // own.
    owner->sbCalibrate->setValue(double(storedOffset(m_device)));
}

bool Faelite3EnterCalibratePage::validatePage()
{
    auto *owner = qobject_cast<Faelite3CalibrateWizard *>(wizard());
    // Saves what the box shows: a stored value finer than a tenth or outside the range is replaced
    // by the rounded or limited one even if the user changes nothing.
    if (owner && m_device)
        m_device->setSettingFloat("CalibrationZOffset", float(owner->sbCalibrate->value()));
    return true;
}
