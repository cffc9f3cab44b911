#pragma once

// The head-camera wizard's form, built in code under the object names its
// slots are connected by: the left column with the preview stack, the jog
// buttons, the distances and the tag properties, and the two pages on the
// right with Back and Next under them.

class BitmapInteractionWidget;
class QCheckBox;
class QComboBox;
class QDialog;
class QDoubleSpinBox;
class QGraphicsView;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

struct HeadCameraAlignmentForm
{
    // Builds the widgets into the dialog; connects nothing.
    void setupUi(QDialog *dialog);

    QWidget *widget = nullptr;
    QStackedWidget *swPreviewStack = nullptr;
    QWidget *pg0_Blank = nullptr, *pg1_CamView = nullptr, *pg2_Image = nullptr;
    QGraphicsView *gvWorkspace = nullptr;
    QLabel *lblImage = nullptr;
    QPushButton *pbYRear = nullptr, *pbYFront = nullptr, *pbLeft = nullptr, *pbRight = nullptr;
    QPushButton *pbJogZPos = nullptr, *pbJogZNeg = nullptr, *pbHomeXY = nullptr;
    QDoubleSpinBox *sbDistance = nullptr, *sbZDistance = nullptr;
    QLabel *lbDistUnits = nullptr, *lbZDistUnits = nullptr;
    QCheckBox *cbSaveZPosition = nullptr;
    QStackedWidget *swTagProperties = nullptr;
    QWidget *page = nullptr, *page_3 = nullptr, *page_4 = nullptr;
    QPushButton *pbAutoCenter = nullptr;
    QLabel *lbPosX = nullptr, *lbPosY = nullptr;
    QComboBox *cbSamples = nullptr;
    QDoubleSpinBox *sbPixelsPerMM = nullptr;

    QStackedWidget *swPages = nullptr;
    QWidget *pg_TargetSetup = nullptr, *page_2 = nullptr;
    QComboBox *cbMode = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *lbPatternPreview = nullptr;
    QGroupBox *gbPattern = nullptr;
    QDoubleSpinBox *sbTagSize = nullptr, *sbTextSize = nullptr;
    QLabel *lbTagSizeUnits = nullptr, *lbTextSizeUnits = nullptr;
    QCheckBox *cbEnableText = nullptr;
    QGroupBox *groupBox = nullptr, *groupBox_2 = nullptr;
    QDoubleSpinBox *sbLinePower = nullptr, *sbLineSpeed = nullptr, *sbFillPower = nullptr, *sbFillSpeed = nullptr;
    QLabel *lbLineSpeedUnits = nullptr, *lbFillSpeedUnits = nullptr;
    QPushButton *pbEditLineMat = nullptr, *pbEditFillMat = nullptr;
    QGroupBox *grpHeightControl = nullptr;
    QLabel *lbSupportHeight = nullptr, *lbMaterialHeight = nullptr;
    QDoubleSpinBox *sbSupportHeight = nullptr, *sbMaterialHeight = nullptr;
    QLabel *lbSupportUnits = nullptr, *lbMaterialUnits = nullptr;
    QGroupBox *groupBox_3 = nullptr;
    QPushButton *pbStart = nullptr, *pbPause = nullptr, *pbStop = nullptr, *pbPreview = nullptr;
    QPushButton *pbSend = nullptr, *pbSave = nullptr, *pbFrame = nullptr;
    BitmapInteractionWidget *bmPreview = nullptr;
    QLabel *lblInstructions = nullptr;
    QLabel *lbStatus = nullptr;
    QPushButton *pbBack = nullptr, *pbNext = nullptr;
};
