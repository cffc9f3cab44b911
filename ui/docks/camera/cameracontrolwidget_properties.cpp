// The camera dock's property pages: one tab per property the camera offers,
// a slider over the property's range and its "Auto" box, sent back to the
// camera as the user moves them.

#include "ui/docks/camera/cameracontrolwidget.h"

#include "vision/cameracap.h"

#include "ui_cameracontrolwidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

// The slider's 0 to 100 position of v over a range; a fixed control (no
// range) sits at 0.
int sliderPosition(double v, double minimum, double maximum)
{
    const double span = maximum - minimum;
    if (!std::isfinite(span) || span == 0.0 || !std::isfinite(v))
        return 0;
    // Over a range of -64 to 64 the value 0 gives 50. Values outside the range stop at 0 or 100,
    // and fractions are cut off.
    const double position = (v - minimum) / span * 100.0;
    return int(std::clamp(position, 0.0, 100.0));
}

} // namespace

// The list, built once, gives the properties a fixed order. The QMap of descriptions cannot do
// that, as it sorts by key, and addPropertyControl appends its tab at the end on each call.
const QStringList &CameraControlWidget::propertyIds()
{
    static const QStringList ids{"exposure", "brightness", "contrast", "whitebalance", "hue",
                                 "focus",    "zoom",       "pan",      "tilt",         "roll"};
    return ids;
}

QMap<QString, QVariantMap> CameraControlWidget::propertyDescriptions() const
{
    // Each row holds a translated title and an icon path. The title becomes the tab's tooltip,
    // since a tab with an icon has no text.
    const auto row = [](const char *title, const char *icon) {
        return QVariantMap{{"title", QCoreApplication::translate("Camera setting", title)},
                           {"icon", QString::fromLatin1(icon)}};
    };
    return {
        {"contrast", row("Contrast", ":/res/icons/Icons_Camera_Contrast_128.png")},
        {"brightness", row("Brightness", ":/res/icons/Icons_Camera_Brightness_128.png")},
        {"exposure", row("Exposure", ":/res/icons/Icons_Camera_Exposure_128.png")},
        {"whitebalance", row("White Balance", ":/res/icons/Icons_Camera_WhiteBalance_128.png")},
        {"hue", row("Hue", ":/res/icons/Icons_Camera_Hue_128.png")},
        {"focus", row("Focus", ":/res/icons/Icons_Camera_Focus_128.png")},
        {"pan", row("Pan", ":/res/icons/Icons_Camera_Pan_128.png")},
        {"tilt", row("Tilt", ":/res/icons/Icons_Camera_Tilt_128.png")},
        {"roll", row("Roll", ":/res/icons/Icons_Camera_Roll_128.png")},
        {"zoom", row("Zoom", ":/res/icons/Icons_Camera_Zoom_128.png")},
    };
}

void CameraControlWidget::addPropertyControl(const QString &id)
{
    const auto found = m_propertyDescriptions.constFind(id);
    // An id without a description gets no tab. The other methods look controls up by id and return
    // when there is none.
    if (found == m_propertyDescriptions.constEnd())
        return;
    const QString title = found->value("title").toString();
    const QString symbol = found->value("symbol").toString();
    const QString iconPath = found->value("icon").toString();

    // The label, slider and box are children of the page, and the tab widget takes over the page.
    // The record itself goes into m_propertyControls as a plain pointer.
    auto *control = new CameraPropertyControl;
    control->page = new QWidget;
    control->label = new QLabel(title, control->page);
    control->slider = new QSlider(Qt::Horizontal, control->page);
    control->slider->setTracking(false);
    control->autoBox = new QCheckBox(tr("Auto", "Automatically set value"), control->page);
    auto *layout = new QGridLayout(control->page);
    layout->addWidget(control->label, 0, 0, 1, 2);
    layout->addWidget(control->slider, 1, 0);
    layout->addWidget(control->autoBox, 1, 1);

    QTabWidget *tabs = m_ui->twCameraOptions;
    // The icon is preferred; without a path the tab shows the symbol, or the title if there is no
    // symbol either.
    const int index = iconPath.isEmpty() ? tabs->addTab(control->page, symbol.isEmpty() ? title : symbol)
                                         : tabs->addTab(control->page, QIcon(iconPath), QString());
    // Hidden until a camera report shows that the property is available; applyPropertySettings
    // makes the tab visible.
    tabs->setTabVisible(index, false);
    tabs->setTabToolTip(index, title);

    m_propertyControls.insert(id, control);
    // sliderMoved comes from dragging and not from setValue, so showing a reported value does not
    // send it back to the camera. It is emitted during the drag even though tracking is off.
    connect(control->slider, &QSlider::sliderMoved, this, [this, id](int value) { setPropertyValue(id, value); });
    // stateChanged, in contrast, also follows setChecked in code, which is why
    // applyPropertySettings blocks the box's signals.
    connect(control->autoBox, &QCheckBox::stateChanged, this,
            [this, id](int state) { setPropertyAuto(id, state == Qt::Checked); });
}

void CameraControlWidget::settingsUpdated(QString, VisionCameraSettings settings)
{
    // The report that follows the user's own change still shows the old value.
    if (m_userChangedProperty) {
        // One flag, not a count: several changes made before the next report still skip just that
        // one report.
        m_userChangedProperty = false;
        return;
    }
    for (auto it = m_propertyControls.constBegin(); it != m_propertyControls.constEnd(); ++it)
        applyPropertySettings(settings, it.key());
}

void CameraControlWidget::settingsClear()
{
    // Empty settings contain no property, so each tab takes the hiding path in
    // applyPropertySettings.
    for (auto it = m_propertyControls.constBegin(); it != m_propertyControls.constEnd(); ++it)
        applyPropertySettings(VisionCameraSettings(), it.key());
}

void CameraControlWidget::applyPropertySettings(const VisionCameraSettings &settings, const QString &id)
{
    CameraPropertyControl *control = m_propertyControls.value(id);
    if (!control)
        return;
    QTabWidget *tabs = m_ui->twCameraOptions;
    const QSignalBlocker blockTabs(tabs);
    const int index = tabs->indexOf(control->page);
    const auto hide = [&] {
        // The current tab is left before it is hidden, so the user does not stay on a page without
        // a tab.
        if (tabs->currentIndex() == index)
            tabs->setCurrentIndex(0);
        tabs->setTabVisible(index, false);
    };
    const auto entry = settings.constFind(id);
    if (entry == settings.constEnd()) {
        hide();
        return;
    }
    const QVariantMap &values = *entry;
    control->hasValue = values.value("has_value").toBool();
    control->hasAuto = values.value("has_auto").toBool();
    // A property that offers neither a value nor automatic control has nothing to operate and is
    // treated like a missing one.
    if (!control->hasValue && !control->hasAuto) {
        hide();
        return;
    }
    tabs->setTabVisible(index, true);

    {
        const QSignalBlocker blockSlider(control->slider);
        // A property with only automatic control keeps its tab, but the slider is disabled.
        if (!control->hasValue) {
            control->slider->setEnabled(false);
        } else if (!control->slider->isSliderDown()) {
            control->slider->setEnabled(true);
            if (values.contains("value")) {
                const double v = values.value("value").toDouble();
                // A limit missing from the report keeps its earlier value, which setPropertyValue
                // also uses to convert back.
                if (values.contains("min"))
                    control->minimum = values.value("min").toDouble();
                if (values.contains("max"))
                    control->maximum = values.value("max").toDouble();
                control->slider->setRange(0, 100);
                control->slider->setValue(sliderPosition(v, control->minimum, control->maximum));
                // The slider only shows a position from 0 to 100, so the tooltip gives the
                // camera's own value.
                control->slider->setToolTip(QString::number(v, 'g', 6));
            }
        }
    }
    {
        const QSignalBlocker blockBox(control->autoBox);
        if (!control->hasAuto) {
            // Without automatic control the box is cleared as well as disabled, so a tick from an
            // earlier camera does not remain.
            control->autoBox->setChecked(false);
            control->autoBox->setEnabled(false);
        } else {
            control->autoBox->setChecked(values.value("auto").toBool());
            control->autoBox->setEnabled(true);
        }
    }
}

void CameraControlWidget::setPropertyValue(const QString &id, int position)
{
    CameraPropertyControl *control = m_propertyControls.value(id);
    if (!control)
        return;
    const double span = control->maximum - control->minimum;
    // A fixed control (no usable range) can only be sent its one value.
    const double value = std::isfinite(span) && span != 0.0
                             ? control->minimum + span * std::clamp(position, 0, 100) / 100.0
                             : control->minimum;
    CameraCap &cap = cameraCap();
    // Only this property and only its value are sent; its automatic setting is not part of the
    // request.
    cap.UpdateSettings(cap.CurrentCameraId(), VisionCameraSettings{{id, QVariantMap{{"value", value}}}});
    m_userChangedProperty = true;
}

void CameraControlWidget::setPropertyAuto(const QString &id, bool on)
{
    CameraCap &cap = cameraCap();
    cap.UpdateSettings(cap.CurrentCameraId(), VisionCameraSettings{{id, QVariantMap{{"auto", on}}}});
    // As with a slider move, the next report is passed over, so that an old state does not switch
    // the box back.
    m_userChangedProperty = true;
}
