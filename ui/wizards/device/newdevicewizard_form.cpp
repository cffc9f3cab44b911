// The new-device wizard's form: its eight pages under their fixed ids.

#include "ui/wizards/device/newdevicewizard.h"

#include "app/core/statictables.h"
#include "ui/widgets/statuswidget.h"
#include "ui/widgets/vtlineedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Sets the object name and hands the same pointer back with its own type, so a widget can be
// created, named and stored in a typed member in one expression. The name is the key that style
// sheet selectors and findChild() use. QLatin1String reads the bytes as Latin-1, so names should
// stay plain ASCII.
template <class T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Builds a word-wrapped label owned by its parent. A pointSize of 0, the default, keeps the font
// the label inherits; a positive value changes the size alone, so 12 gives a 12-point label in the
// same family and weight.
QLabel *label(QWidget *parent, const char *name, const QString &text, int pointSize = 0)
{
    auto *l = named(new QLabel(text, parent), name);
    l->setWordWrap(true);
    if (pointSize > 0) {
        // The widget's font is changed by copying it, editing the copy and setting it back, since
        // font() gives read-only access.
        QFont f = l->font();
        f.setPointSize(pointSize);
        l->setFont(f);
    }
    return l;
}

QLabel *iconLabel(QWidget *parent, const char *name)
{
    auto *l = named(new QLabel(parent), name); // the type's picture, set per page
    // The fixed size keeps the heading's layout steady while no picture is set. QLabel does not
    // scale a pixmap by default, so one larger than 32 by 32 would be cropped.
    l->setFixedSize(32, 32);
    return l;
}

// Makes a separator. The shape must be QFrame::HLine or QFrame::VLine to draw a rule, and the
// sunken shadow gives it an etched look instead of a flat stroke.
QFrame *line(QWidget *parent, QFrame::Shape shape)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(shape);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// The icon and type name heading the connection, address and summary pages.
QHBoxLayout *deviceHeading(QLabel *icon, QLabel *name)
{
    // The row is created without a parent; it gets an owner when the caller passes it to
    // addLayout(). The two labels must already belong to the page. The stretch of 1 gives the name
    // the spare width, so the icon stays at the left edge.
    auto *row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(name, 1);
    return row;
}

} // namespace

// Changes the page's completion flag and announces real changes only, so callers may call it on
// each edit without making the wizard refresh its buttons every time.
void NewDeviceWizardPage::setComplete(bool complete)
{
    if (complete == m_complete)
        return;
    // The flag is stored before the signal goes out, because directly connected handlers run
    // inside the emit and would otherwise see the old value. QWizard reacts to completeChanged()
    // by asking isComplete() again and updating Next or Finish.
    m_complete = complete;
    emit completeChanged();
}

// Creates the pages one after another: make the page, fill its layout, then register it with
// setPage(). The widget members are assigned here, so code that touches them must run afterwards.
// It is meant to run once per wizard, as QWizard refuses a page id that is already taken.
void NewDeviceWizard::buildForm()
{
    setObjectName(QStringLiteral("NewDeviceWizard"));
    setWindowTitle(tr("New Device Wizard"));
    // Fixes the look, so the wizard does not take the style QWizard would pick for the platform.
    setWizardStyle(QWizard::ModernStyle);
    resize(452, 545);

    // 0: the device type.
    wp_ChooseDevice = named(new NewDeviceWizardPage(this), "wp_ChooseDevice");
    {
        auto *v = new QVBoxLayout(wp_ChooseDevice);
        lblDevicePrompt = label(wp_ChooseDevice, "lblDevicePrompt", tr("Pick your laser or controller from this list:"), 12);
        lwDevices = named(new QListWidget(wp_ChooseDevice), "lwDevices");
        lwDevices->setIconSize(QSize(32, 32));
        lwDevices->setMinimumHeight(200);
        lwDevices->setSelectionMode(QAbstractItemView::SingleSelection);
        lblTip = label(wp_ChooseDevice, "lblTip", QString());
        v->addWidget(lblDevicePrompt);
        // The stretch of 1 gives the list the page's spare height, while the labels above and
        // below keep their natural size. The minimum height holds the list at 200 pixels even in a
        // small window.
        v->addWidget(lwDevices, 1);
        v->addWidget(lblTip);
    }
    // The id is passed explicitly instead of letting addPage() number the page, so it does not
    // depend on the order of the blocks here. Unless startId() or nextId() say otherwise, QWizard
    // starts at the lowest id and steps to the next higher one, which makes the id values the page
    // order.
    setPage(ChooseDevicePage, wp_ChooseDevice);

    // 2: the connection.
    wp_ChooseComm = named(new NewDeviceWizardPage(this), "wp_ChooseComm");
    {
        auto *v = new QVBoxLayout(wp_ChooseComm);
        lblIcon = iconLabel(wp_ChooseComm, "lblIcon");
        lblDeviceName = label(wp_ChooseComm, "lblDeviceName", QStringLiteral("DeviceName"), 12);
        label_2 = label(wp_ChooseComm, "label_2", tr("How do you want to connect to it?"), 12);
        lw_Comms = named(new QListWidget(wp_ChooseComm), "lw_Comms");
        lw_Comms->setIconSize(QSize(32, 32));
        lw_Comms->setSelectionMode(QAbstractItemView::SingleSelection);
        v->addLayout(deviceHeading(lblIcon, lblDeviceName));
        v->addWidget(label_2);
        v->addWidget(lw_Comms, 1);
    }
    setPage(ChooseCommPage, wp_ChooseComm);

    // 3: the network address.
    wpNetworkAddress = named(new NewDeviceWizardPage(this), "wpNetworkAddress");
    {
        auto *v = new QVBoxLayout(wpNetworkAddress);
        lblIcon_2 = iconLabel(wpNetworkAddress, "lblIcon_2");
        lblDeviceName_2 = label(wpNetworkAddress, "lblDeviceName_2", QStringLiteral("DeviceName"), 12);
        label_17 = label(wpNetworkAddress, "label_17", tr("What is the IP Address/Hostname of the device?"), 12);
        tbAddress = named(new VTLineEdit(wpNetworkAddress), "tbAddress");
        tbAddress->setAlignment(Qt::AlignCenter);
        QFont f = tbAddress->font();
        f.setPointSize(12);
        tbAddress->setFont(f);
        // One text serves both the edit field and the status widget below it, so the two show the
        // same hint and it is translated once.
        const QString tip = tr("IP Address/Hostname to use for an ethernet device");
        tbAddress->setToolTip(tip);
        addressStatWidget = named(new StatusWidget(wpNetworkAddress), "addressStatWidget");
        addressStatWidget->setToolTip(tip);
        v->addLayout(deviceHeading(lblIcon_2, lblDeviceName_2));
        v->addWidget(label_17);
        v->addWidget(tbAddress);
        v->addWidget(addressStatWidget);
        // The stretch at the end takes the leftover height and keeps the rows together at the top.
        v->addStretch(1);
    }
    setPage(NetworkAddressPage, wpNetworkAddress);

    // 4: the galvo configuration import.
    wp_ConfigImport = named(new NewDeviceWizardPage(this), "wp_ConfigImport");
    {
        auto *v = new QVBoxLayout(wp_ConfigImport);
        textEZCadSummary = named(new QTextBrowser(wp_ConfigImport), "textEZCadSummary");
        // With this off, a clicked link neither replaces the browser's text nor opens elsewhere.
        // The browser still emits anchorClicked(), so a handler can decide what to do with the
        // link.
        textEZCadSummary->setOpenLinks(false);
        lblStrongRecommend = label(wp_ConfigImport, "lblStrongRecommend",
                                   tr("We *strongly* recommend this.  If you skip this step, you will need to "
                                      "configure your laser manually, and this is not easy."));
        pbImportConfig = named(new QPushButton(wp_ConfigImport), "pbImportConfig");
        v->addWidget(textEZCadSummary, 1);
        v->addWidget(lblStrongRecommend);
        v->addWidget(pbImportConfig);
    }
    setPage(ConfigImportPage, wp_ConfigImport);

    // 5: name, units and work area.
    wpDeviceName = named(new NewDeviceWizardPage(this), "wpDeviceName");
    {
        auto *v = new QVBoxLayout(wpDeviceName);
        label_3 = label(wpDeviceName, "label_3", tr("What would you like to call it?"), 12);
        label_4 = label(wpDeviceName, "label_4", tr("(If you have more than one, use this to tell them apart)"));
        leDevName = named(new QLineEdit(wpDeviceName), "leDevName");

        grpUnitAndGrids = named(new QGroupBox(tr("Machine Units"), wpDeviceName), "grpUnitAndGrids");
        auto *g = new QGridLayout(grpUnitAndGrids);
        // Reads grpUnitAndGrids through this, so the group box must exist before the first call.
        // Radio buttons with the same parent exclude one another, which makes the six unit choices
        // a single selection without a QButtonGroup.
        const auto radio = [this](const char *name, const QString &caption, const QString &tip) {
            auto *b = named(new QRadioButton(caption, grpUnitAndGrids), name);
            b->setToolTip(tip);
            return b;
        };
        rbMmSec = radio("rbMmSec", tr("mm / sec"), tr("mm distances, mm/second speeds"));
        rbMmMin = radio("rbMmMin", tr("mm / min"), tr("mm distances, mm/minute speeds"));
        rbInSec = radio("rbInSec", tr("Inches / sec"), tr("Inch distances, inches/second speeds"));
        rbInMin = radio("rbInMin", tr("Inches / min"), tr("Inch distances, inches/minute speeds"));
        rbMixedUnitsSec = radio("rbMixedUnitsSec", tr("Inches / mm/sec"), tr("Use Inch distances, with mm/second speeds"));
        rbMixedUnitsMin = radio("rbMixedUnitsMin", tr("Inches / mm/min"), tr("Use Inch distances, with mm/minute speeds"));
        // One choice is checked from the start. A click can move the selection but not clear it,
        // so a unit stays selected from here on.
        rbMmSec->setChecked(true);
        g->addWidget(new QLabel(tr("Better for CO2/galvo"), grpUnitAndGrids), 0, 0);
        // Column 0 holds the per-second units and column 2 the per-minute ones. The vertical rule
        // fills column 1 over five rows, 0 to 4: the captions, the horizontal rules and three rows
        // of buttons. Another row of units needs a larger span.
        g->addWidget(line(grpUnitAndGrids, QFrame::VLine), 0, 1, 5, 1);
        g->addWidget(new QLabel(tr("Better for diode"), grpUnitAndGrids), 0, 2);
        // Two separate rules, in columns 0 and 2, leave column 1 to the vertical line.
        g->addWidget(line(grpUnitAndGrids, QFrame::HLine), 1, 0);
        g->addWidget(line(grpUnitAndGrids, QFrame::HLine), 1, 2);
        g->addWidget(rbMmSec, 2, 0);
        g->addWidget(rbMmMin, 2, 2);
        g->addWidget(rbInSec, 3, 0);
        g->addWidget(rbInMin, 3, 2);
        g->addWidget(rbMixedUnitsSec, 4, 0);
        g->addWidget(rbMixedUnitsMin, 4, 2);

        // Holds two ways to give the work area, typed lengths or a list of sizes, and shows one at
        // a time in the same place.
        stackedWidget = named(new QStackedWidget(wpDeviceName), "stackedWidget");
        pg_NumericArea = named(new QWidget(stackedWidget), "pg_NumericArea");
        {
            auto *nv = new QVBoxLayout(pg_NumericArea);
            label_5 = label(pg_NumericArea, "label_5", tr("What are the dimensions of the work area?"));
            lblSizeDesc = label(pg_NumericArea, "lblSizeDesc", QString());
            auto *grid = new QGridLayout;
            // The boxes take whole numbers from 0, the spin box's default minimum, to 15000. The
            // maximum has to be raised: the default is 99.99, so an axis length of 400 would not
            // be accepted. value() still returns a double.
            const auto sizeBox = [this](const char *name) {
                auto *b = named(new QDoubleSpinBox(pg_NumericArea), name);
                b->setDecimals(0);
                b->setMaximum(15000);
                b->setSingleStep(10);
                return b;
            };
            sbSizeX = sizeBox("sbSizeX");
            sbSizeY = sizeBox("sbSizeY");
            lblXUnit = label(pg_NumericArea, "lblXUnit", QStringLiteral("mm"));
            lblYUnit = label(pg_NumericArea, "lblYUnit", QStringLiteral("mm"));
            grid->addWidget(new QLabel(tr("X Axis Length"), pg_NumericArea), 0, 0);
            grid->addWidget(sbSizeX, 0, 1);
            grid->addWidget(lblXUnit, 0, 2);
            grid->addWidget(new QLabel(tr("Y Axis Length"), pg_NumericArea), 1, 0);
            grid->addWidget(sbSizeY, 1, 1);
            grid->addWidget(lblYUnit, 1, 2);
            nv->addWidget(label_5);
            nv->addWidget(lblSizeDesc);
            nv->addLayout(grid);
            nv->addStretch(1);
        }
        pg_SelectArea = named(new QWidget(stackedWidget), "pg_SelectArea");
        {
            auto *sv = new QVBoxLayout(pg_SelectArea);
            label_20 = label(pg_SelectArea, "label_20", tr("What are the dimensions of the work area?"));
            label_21 = label(pg_SelectArea, "label_21", tr("(The lengths, in mm, of the X and Y axis of your laser)"));
            lwSizes = named(new QListWidget(pg_SelectArea), "lwSizes");
            lwSizes->setSelectionMode(QAbstractItemView::SingleSelection);
            sv->addWidget(label_20);
            sv->addWidget(label_21);
            sv->addWidget(lwSizes, 1);
        }
        // Being a child of the stack does not make a widget one of its pages; addWidget() does.
        // The order fixes the indexes, 0 for the typed lengths and 1 for the list, and the first
        // page added is the one shown until another is selected.
        stackedWidget->addWidget(pg_NumericArea);
        stackedWidget->addWidget(pg_SelectArea);

        v->addWidget(label_3);
        v->addWidget(label_4);
        v->addWidget(leDevName);
        v->addWidget(grpUnitAndGrids);
        v->addWidget(stackedWidget, 1);
    }
    setPage(DeviceNamePage, wpDeviceName);

    // 6: origin and homing.
    wpOrigin = named(new NewDeviceWizardPage(this), "wpOrigin");
    {
        auto *v = new QVBoxLayout(wpOrigin);
        label_11 = label(wpOrigin, "label_11", tr("Where is the origin of your laser?"), 12);
        label_12 = label(wpOrigin, "label_12", tr("(Where is X0, Y0 ?)"));
        // The buttons carry no text; their captions are separate labels in the grid. All four have
        // wpOrigin as parent, which makes them exclusive, and none is checked here.
        const auto corner = [this](const char *name, bool rightHand) {
            auto *b = named(new QRadioButton(wpOrigin), name);
            // The right-hand marks sit next to their labels.
            if (rightHand)
                b->setLayoutDirection(Qt::RightToLeft);
            return b;
        };
        pbRL = corner("pbRL", false);
        pbRR = corner("pbRR", true);
        pbFL = corner("pbFL", false);
        pbFR = corner("pbFR", true);
        // The grid is laid out like the machine's bed seen from above with the front nearest the
        // user: row 0 is the rear and row 1 the front. Captions stand in the outer columns 0 and
        // 3, marks in 1 and 2. The left captions are aligned right so that they touch their marks.
        auto *g = new QGridLayout;
        g->addWidget(new QLabel(tr("Rear Left"), wpOrigin), 0, 0, Qt::AlignRight);
        g->addWidget(pbRL, 0, 1);
        g->addWidget(pbRR, 0, 2);
        g->addWidget(new QLabel(tr("Rear Right"), wpOrigin), 0, 3);
        g->addWidget(new QLabel(tr("Front Left"), wpOrigin), 1, 0, Qt::AlignRight);
        g->addWidget(pbFL, 1, 1);
        g->addWidget(pbFR, 1, 2);
        g->addWidget(new QLabel(tr("Front Right"), wpOrigin), 1, 3);
        cbAutoHome = named(new QCheckBox(tr("Auto \"home\" your laser on startup?"), wpOrigin), "cbAutoHome");
        cbAutoHome->setChecked(true);
        cbAutoHome->setToolTip(tr("When enabled, automatically sends the home command after connecting to your laser"));
        // Works on a local copy, so the larger switch applies to this check box alone. The
        // replacement matches the size text exactly, spaces included; if the shared style sheet
        // spells it differently, nothing is replaced and the switch keeps the sheet's own size.
        QString sheet = switchCheckBoxStyleSheet();
        sheet.replace(QLatin1String("width: 16px; height: 16px;"), QLatin1String("width: 20px; height: 20px;"));
        cbAutoHome->setStyleSheet(sheet);
        v->addWidget(label_11);
        v->addWidget(label_12);
        v->addLayout(g);
        v->addWidget(cbAutoHome);
        v->addStretch(1);
    }
    setPage(OriginPage, wpOrigin);

    // 7: the options of a custom G-code machine.
    wpFlavor = named(new NewDeviceWizardPage(this), "wpFlavor");
    {
        auto *v = new QVBoxLayout(wpFlavor);
        // The markup stays outside the translated strings. Passing the three texts to one arg()
        // call fills the places in a single pass, so a percent sign followed by a digit inside a
        // translation is not taken for another place.
        lblCustomConfig = label(wpFlavor, "lblCustomConfig",
                                QStringLiteral("<p>%1<br>%2</p><p>%3</p>")
                                    .arg(tr("Please configure the options below for your device."),
                                         tr("These can changed later in Device Settings."),
                                         tr("See the documentation for more details on these options.")),
                                11);
        lblCustomConfig->setTextFormat(Qt::RichText);
        lblCustomConfig->setAlignment(Qt::AlignCenter);
        auto *flavorRow = new QHBoxLayout;
        // No entries are added in this function, so the current index is -1 until the box is
        // filled. The same holds for cmbDwellUnits below.
        cmbFlavor = named(new QComboBox(wpFlavor), "cmbFlavor");
        pbResetFlavorValues = named(new QPushButton(tr("Reset Values"), wpFlavor), "pbResetFlavorValues");
        pbResetFlavorValues->setToolTip(tr("Reset all values to gcode flavor defaults"));
        flavorRow->addWidget(new QLabel(tr("GCode Flavor"), wpFlavor));
        flavorRow->addWidget(cmbFlavor, 1);
        flavorRow->addWidget(pbResetFlavorValues);

        grpOptions = named(new QGroupBox(tr("Misc Options"), wpFlavor), "grpOptions");
        auto *of = new QFormLayout(grpOptions);
        cmbDwellUnits = named(new QComboBox(grpOptions), "cmbDwellUnits");
        sbSValueMax = named(new QSpinBox(grpOptions), "sbSValueMax");
        // The range must come before the value. A QSpinBox starts with a maximum of 99, so setting
        // 1000 first would leave 99.
        sbSValueMax->setRange(0, 99999);
        sbSValueMax->setValue(1000);
        cbToolStateAuto = named(new QCheckBox(tr("Tool State Automatic"), grpOptions), "cbToolStateAuto");
        cbToolStateAuto->setToolTip(
            tr("Check this box if the device automatically enables/disables the tool based on movement"));
        cbVarLaserPower = named(new QCheckBox(tr("Variable Laser Power"), grpOptions), "cbVarLaserPower");
        cbVarLaserPower->setToolTip(tr("Check this box if the device supports variable laser power"));
        of->addRow(tr("Dwell Units"), cmbDwellUnits);
        of->addRow(tr("S-value-max"), sbSValueMax);
        of->addRow(cbToolStateAuto);
        of->addRow(cbVarLaserPower);

        grpComms = named(new QGroupBox(tr("Supports Communication"), wpFlavor), "grpComms");
        // A checkable group box starts checked, and unchecking it disables all the controls
        // inside. The communication options are therefore switched on or off as a block.
        grpComms->setCheckable(true);
        auto *cf = new QFormLayout(grpComms);
        cbHardwareFlow = named(new QCheckBox(tr("Use Hardware Flow Control"), grpComms), "cbHardwareFlow");
        cbEnableDTR = named(new QCheckBox(tr("Enable DTR Signal"), grpComms), "cbEnableDTR");
        cbTextBased = named(new QCheckBox(tr("Text Based"), grpComms), "cbTextBased");
        cbBaudRate = named(new QComboBox(grpComms), "cbBaudRate");
        // The entries are display text with grouping commas. QString::toInt() fails on "115,200",
        // so code that needs the number must remove the commas first or go by index.
        for (const char *rate : {"9,600", "19,200", "38,400", "57,600", "115,200", "230,400", "250,000", "460,800",
                                 "500,000", "921,600", "1,000,000", "2,000,000"})
            cbBaudRate->addItem(QLatin1String(rate));
        // Indexes count from 0: 9,600 is 0, 19,200 is 1, 38,400 is 2, 57,600 is 3 and 115,200 is
        // 4. A rate inserted ahead of it would shift the default.
        cbBaudRate->setCurrentIndex(4);
        cbTransferMode = named(new QComboBox(grpComms), "cbTransferMode");
        // The first entry added to an empty combo box becomes current, so Buffered is the default.
        // Both texts are translated, so the index identifies the mode more reliably than the text.
        cbTransferMode->addItems({tr("Buffered"), tr("Synchronous")});
        sbTargetBuffer = named(new QSpinBox(grpComms), "sbTargetBuffer");
        // Range first here too: under the default maximum of 99 the value 128 would be cut to 99.
        sbTargetBuffer->setRange(64, 4096);
        sbTargetBuffer->setValue(128);
        sbNetworkPort = named(new QSpinBox(grpComms), "sbNetworkPort");
        // Covers the full 16-bit range of port numbers, 0 to 65535.
        sbNetworkPort->setRange(0, 65535);
        sbNetworkPort->setValue(23);
        const QString portTip = tr("Set the network port value used for IP connections (23 is Telnet)");
        sbNetworkPort->setToolTip(portTip);
        sbTargetBuffer->setToolTip(portTip);
        auto *bufferLabel = new QLabel(tr("Target Buffer Size"), grpComms);
        bufferLabel->setToolTip(portTip);
        // addRow() with a single widget spans the label and field columns, which suits check boxes
        // that carry their own caption.
        cf->addRow(cbHardwareFlow);
        cf->addRow(cbEnableDTR);
        cf->addRow(cbTextBased);
        cf->addRow(tr("Baud Rate"), cbBaudRate);
        cf->addRow(tr("Transfer mode"), cbTransferMode);
        cf->addRow(bufferLabel, sbTargetBuffer);
        cf->addRow(tr("Network Port"), sbNetworkPort);

        v->addWidget(lblCustomConfig);
        v->addLayout(flavorRow);
        v->addWidget(grpOptions);
        v->addWidget(grpComms);
        v->addStretch(1);
    }
    setPage(FlavorPage, wpFlavor);

    // 8: the summary.
    wpSummary = named(new NewDeviceWizardPage(this), "wpSummary");
    {
        auto *v = new QVBoxLayout(wpSummary);
        label_18 = label(wpSummary, "label_18", tr("That's it - you're done.  Here's a summary:"), 12);
        lblIcon_3 = iconLabel(wpSummary, "lblIcon_3");
        lblDeviceName_3 = label(wpSummary, "lblDeviceName_3", QStringLiteral("DeviceName"), 12);
        lblConnIcon_3 = iconLabel(wpSummary, "lblConnIcon_3");
        lblConnName_3 = label(wpSummary, "lblConnName_3", QStringLiteral("ConnName"), 12);
        lblGivenName = label(wpSummary, "lblGivenName", QStringLiteral("given name"), 15);
        lblSummary = label(wpSummary, "lblSummary", QStringLiteral("summary"));
        lblSummary2 = label(wpSummary, "lblSummary2", QStringLiteral("summary2"));
        label_19 = label(wpSummary, "label_19", tr("Click \"Finish\" to add the new device."), 12);
        v->addWidget(label_18);
        v->addLayout(deviceHeading(lblIcon_3, lblDeviceName_3));
        // The connection gets the same icon-and-name row as the device above it, so the two lines
        // match in layout.
        v->addLayout(deviceHeading(lblConnIcon_3, lblConnName_3));
        v->addWidget(lblGivenName);
        v->addWidget(lblSummary);
        v->addWidget(lblSummary2);
        // Placed before the last label, not after it, so the closing instruction sits at the
        // bottom of the page, close to the wizard's buttons.
        v->addStretch(1);
        v->addWidget(label_19);
    }
    setPage(SummaryPage, wpSummary);

    // The two calls form one chain: name field, device list, connection list. setTabOrder() needs
    // both widgets in the same window, which holds because each page was created as a child of the
    // wizard.
    setTabOrder(leDevName, lwDevices);
    setTabOrder(lwDevices, lw_Comms);
}
