// Added properties of the parametric shapes and the bitmap, as the properties
// panel lists them, in one place; indices 0 to 2 stay with Shape.

#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/polygonshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/starshape.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace {

// Publishes the shape parameters as numbered properties: propertyNames describes an index by name,
// type, range and step, and the float and int accessors read or write the field behind it. The
// type reported for an index decides which accessor pair answers it; the other pair returns false.
// Indices below 3 are handed to Shape, which does its own follow-up. A stored parameter ends in
// notifyDependents and afterPropertySet, while the bitmap marks its rendering stages dirty and
// calls only afterPropertySet. Adding a property means changing the count, the names and the
// matching getter and setter together.
constexpr float kMaxFloat = std::numeric_limits<float>::max();

// Every added index starts as a length of 0 … largest float, step 1.
void addedDefaults(int index, PropertyInfo &info)
{
    info.index = index;
    // The caller may reuse one info for several indices, so the hint of the previous property must
    // not linger on one that has none.
    info.description.clear();
    info.type = PropertyLength;
    info.minimum.f = 0.0f;
    info.maximum.f = kMaxFloat;
    info.step.f = 1.0f;
}

void setName(PropertyInfo &info, const char *context, const char *name,
             const char *disambiguation = nullptr)
{
    // Context, source text and disambiguation together form the lookup key of the translation.
    // Editing any of them here detaches the existing translation, and translate then returns the
    // source text itself.
    info.name = QCoreApplication::translate(context, name, disambiguation);
}

void intRange(PropertyInfo &info, int lo, int hi, int step)
{
    // addedDefaults has filled the float members for a length. An integer property therefore needs
    // its type and all three integer members set, not just the type.
    info.type = PropertyInt;
    info.minimum.i = lo;
    info.maximum.i = hi;
    info.step.i = step;
}

void floatRange(PropertyInfo &info, float lo, float hi, float step)
{
    // PropertyFloat replaces the PropertyLength of the defaults, so the value is presented as a
    // plain number and not as a length.
    info.type = PropertyFloat;
    info.minimum.f = lo;
    info.maximum.f = hi;
    info.step.f = step;
}

// Width and height at 3 and 4 of every parametric shape.
bool sizeNames(int index, PropertyInfo &info, const char *context)
{
    // Only the name is set, because the length range from addedDefaults already fits a size. False
    // means that the index is not a size, although info has been partly filled by then.
    if (index == 3)
        setName(info, context, "Width");
    else if (index == 4)
        setName(info, context, "Height");
    else
        return false;
    return true;
}

// Parameters changed: the generated outline follows, then the common marks.
void afterParameterSet(Shape &s)
{
    // Callers store the new value first, so that whatever is notified here reads the changed
    // parameter.
    s.notifyDependents();
    s.afterPropertySet();
}

// Star indices 5 to 7, shared by the dual star.
bool starNames(int index, PropertyInfo &info, const char *context)
{
    // Indices 3 and 4 fall through to sizeNames, which returns false for anything else. An extra
    // index of a derived list, such as 8 of the dual star, has to be handled before this call.
    switch (index) {
    case 5:
        setName(info, context, "Points", "Number of points");
        intRange(info, 3, 40, 1);
        return true;
    case 6:
        setName(info, context, "Bulge");
        floatRange(info, 0.0f, 1.0f, 0.05f);
        return true;
    case 7:
        setName(info, context, "Ratio");
        floatRange(info, 0.0f, 1.0f, 0.05f);
        return true;
    default:
        return sizeNames(index, info, context);
    }
}

} // namespace

// ---- RectShape: 3 "Width", 4 "Height", 5 "Corner Radius" ----

int RectShape::propertyCount() const
{
    // The three properties of Shape are counted too: 3 shared and 3 added make indices 0 to 5
    // valid.
    return 6;
}

bool RectShape::propertyNames(int index, PropertyInfo &info) const
{
    if (index < 3)
        return Shape::propertyNames(index, info);
    // Checked before the defaults are written, so an index past the end leaves info untouched.
    if (index >= propertyCount())
        return false;
    addedDefaults(index, info);
    constexpr const char *ctx = "RectangleShape";
    if (index == 5) {
        setName(info, ctx, "Corner Radius");
        info.description = QCoreApplication::translate(ctx, "Sets the radius for curved corners on a rectangle");
        // The reported range is open below zero because a negative radius is allowed. The real
        // limit depends on the current size and is applied in setFloatProperty.
        info.minimum.f = -kMaxFloat;
        return true;
    }
    return sizeNames(index, info, ctx);
}

bool RectShape::getFloatProperty(int index, float &value) const
{
    switch (index) {
    case 3:
        // The shape stores half sizes while the panel shows full ones: a halfWidth of 10 reads as
        // 20, and setting 20 stores 10 again.
        value = 2.0f * halfWidth;
        return true;
    case 4:
        value = 2.0f * halfHeight;
        return true;
    case 5:
        value = cornerRadius;
        return true;
    default:
        // The test on index comes first, so an unknown index returns false without asking Shape
        // and leaves value as it was.
        return index < 3 && Shape::getFloatProperty(index, value);
    }
}

bool RectShape::getIntProperty(int index, int &value) const
{
    // None of the added rectangle properties is an integer, so just the shared indices can succeed
    // here.
    return index < 3 && Shape::getIntProperty(index, value);
}

bool RectShape::setFloatProperty(int index, float value)
{
    switch (index) {
    case 3:
        halfWidth = value * 0.5f;
        break;
    case 4:
        halfHeight = value * 0.5f;
        break;
    case 5:
        // Never more than the half sizes allow; a negative (concave) radius
        // stays negative.
        if (value > 0.0f)
            value = std::min(std::min(value, halfWidth), halfHeight);
        else if (value < 0.0f)
            value = std::max(std::max(value, -halfWidth), -halfHeight);
        // With half sizes 10 and 4, a value of 6 is stored as 4 and -25 as -4. A later read can
        // therefore differ from what was entered. A value of 0 passes both branches unchanged.
        cornerRadius = value;
        break;
    default:
        // Shared indices return from here, so afterParameterSet runs only for the rectangle's own
        // parameters.
        return index < 3 && Shape::setFloatProperty(index, value);
    }
    afterParameterSet(*this);
    return true;
}

bool RectShape::setIntProperty(int index, int value)
{
    return index < 3 && Shape::setIntProperty(index, value);
}

// ---- EllipseShape: 3 "Width", 4 "Height" ----

int EllipseShape::propertyCount() const
{
    // Three shared properties and two added ones.
    return 5;
}

bool EllipseShape::propertyNames(int index, PropertyInfo &info) const
{
    if (index < 3)
        return Shape::propertyNames(index, info);
    if (index >= propertyCount())
        return false;
    addedDefaults(index, info);
    return sizeNames(index, info, "EllipseShape");
}

bool EllipseShape::getFloatProperty(int index, float &value) const
{
    if (index == 3 || index == 4) {
        // A radius is half of the full extent shown: radiusX 15 reads as a width of 30.
        value = 2.0f * (index == 3 ? radiusX : radiusY);
        return true;
    }
    return index < 3 && Shape::getFloatProperty(index, value);
}

bool EllipseShape::getIntProperty(int index, int &value) const
{
    return index < 3 && Shape::getIntProperty(index, value);
}

bool EllipseShape::setFloatProperty(int index, float value)
{
    if (index == 3 || index == 4) {
        (index == 3 ? radiusX : radiusY) = value * 0.5f;
        // Reached for 3 and 4 only, after the radius has been stored. Shared indices go to Shape
        // below.
        afterParameterSet(*this);
        return true;
    }
    return index < 3 && Shape::setFloatProperty(index, value);
}

bool EllipseShape::setIntProperty(int index, int value)
{
    return index < 3 && Shape::setIntProperty(index, value);
}

// ---- PolygonShape: 3 "Width", 4 "Height", 5 "Sides" ----

int PolygonShape::propertyCount() const
{
    return 6;
}

bool PolygonShape::propertyNames(int index, PropertyInfo &info) const
{
    if (index < 3)
        return Shape::propertyNames(index, info);
    if (index >= propertyCount())
        return false;
    addedDefaults(index, info);
    constexpr const char *ctx = "PolygonShape";
    if (index == 5) {
        setName(info, ctx, "Sides", "Number of sides");
        // This range is information for the caller. setIntProperty does not apply it.
        intRange(info, 3, 40, 1);
        return true;
    }
    return sizeNames(index, info, ctx);
}

bool PolygonShape::getFloatProperty(int index, float &value) const
{
    if (index == 3 || index == 4) {
        value = 2.0f * (index == 3 ? radiusX : radiusY);
        return true;
    }
    return index < 3 && Shape::getFloatProperty(index, value);
}

bool PolygonShape::getIntProperty(int index, int &value) const
{
    // The side count answers only through the integer accessors. getFloatProperty returns false
    // for index 5, in line with the type set in propertyNames.
    if (index == 5) {
        value = sides;
        return true;
    }
    return index < 3 && Shape::getIntProperty(index, value);
}

bool PolygonShape::setFloatProperty(int index, float value)
{
    if (index == 3 || index == 4) {
        (index == 3 ? radiusX : radiusY) = value * 0.5f;
        afterParameterSet(*this);
        return true;
    }
    return index < 3 && Shape::setFloatProperty(index, value);
}

bool PolygonShape::setIntProperty(int index, int value)
{
    if (index == 5) {
        // Stored as given, so a caller keeps to the 3 to 40 that propertyNames reports.
        sides = value;
        afterParameterSet(*this);
        return true;
    }
    return index < 3 && Shape::setIntProperty(index, value);
}

// ---- StarShape: 3 "Width", 4 "Height", 5 "Points", 6 "Bulge", 7 "Ratio" ----

int StarShape::propertyCount() const
{
    // Three shared properties and five added ones, so 7 is the last valid index.
    return 8;
}

bool StarShape::propertyNames(int index, PropertyInfo &info) const
{
    if (index < 3)
        return Shape::propertyNames(index, info);
    if (index >= propertyCount())
        return false;
    addedDefaults(index, info);
    return starNames(index, info, "StarShape");
}

bool StarShape::getFloatProperty(int index, float &value) const
{
    // Index 5 is absent because the number of points is an integer. It takes the default branch
    // and returns false.
    switch (index) {
    case 3: value = 2.0f * radiusX; return true;
    case 4: value = 2.0f * radiusY; return true;
    case 6: value = bulge; return true;
    case 7: value = ratio; return true;
    default: return index < 3 && Shape::getFloatProperty(index, value);
    }
}

bool StarShape::getIntProperty(int index, int &value) const
{
    if (index == 5) {
        value = points;
        return true;
    }
    return index < 3 && Shape::getIntProperty(index, value);
}

bool StarShape::setFloatProperty(int index, float value)
{
    switch (index) {
    case 3: radiusX = value * 0.5f; break;
    case 4: radiusY = value * 0.5f; break;
    case 6: bulge = value; break;
    case 7: ratio = value; break;
    // An index not listed leaves the function here, before afterParameterSet, so a refused index
    // notifies nobody.
    default: return index < 3 && Shape::setFloatProperty(index, value);
    }
    afterParameterSet(*this);
    return true;
}

bool StarShape::setIntProperty(int index, int value)
{
    if (index == 5) {
        // As with the polygon, the value is stored unchanged and the 3 to 40 range stays the
        // caller's part.
        points = value;
        afterParameterSet(*this);
        return true;
    }
    return index < 3 && Shape::setIntProperty(index, value);
}

// ---- DualStarShape: the star's 3 … 7, then 8 "Ratio2" ----

int DualStarShape::propertyCount() const
{
    // The eight indices of the star and one more for the second ratio.
    return 9;
}

bool DualStarShape::propertyNames(int index, PropertyInfo &info) const
{
    if (index < 3)
        return Shape::propertyNames(index, info);
    if (index >= propertyCount())
        return false;
    addedDefaults(index, info);
    constexpr const char *ctx = "DualStarShape";
    // Taken before starNames, whose fallback knows only 3 to 7 and would refuse 8.
    if (index == 8) {
        setName(info, ctx, "Ratio2");
        floatRange(info, 0.0f, 1.0f, 0.05f);
        return true;
    }
    return starNames(index, info, ctx);
}

bool DualStarShape::getFloatProperty(int index, float &value) const
{
    // The star's cases are repeated because the fallback goes straight to Shape. A change to the
    // numbering or units of indices 3 to 7 has to be made in both classes.
    switch (index) {
    case 3: value = 2.0f * radiusX; return true;
    case 4: value = 2.0f * radiusY; return true;
    case 6: value = bulge; return true;
    case 7: value = ratio; return true;
    case 8: value = ratio2; return true;
    default: return index < 3 && Shape::getFloatProperty(index, value);
    }
}

bool DualStarShape::getIntProperty(int index, int &value) const
{
    if (index == 5) {
        value = points;
        return true;
    }
    return index < 3 && Shape::getIntProperty(index, value);
}

bool DualStarShape::setFloatProperty(int index, float value)
{
    switch (index) {
    case 3: radiusX = value * 0.5f; break;
    case 4: radiusY = value * 0.5f; break;
    case 6: bulge = value; break;
    case 7: ratio = value; break;
    // The second ratio shares the exit of the other parameters, so changing it refreshes the
    // outline in the same way.
    case 8: ratio2 = value; break;
    default: return index < 3 && Shape::setFloatProperty(index, value);
    }
    afterParameterSet(*this);
    return true;
}

bool DualStarShape::setIntProperty(int index, int value)
{
    if (index == 5) {
        points = value;
        afterParameterSet(*this);
        return true;
    }
    return index < 3 && Shape::setIntProperty(index, value);
}

// ---- BitmapShape: 3 "Gamma", 4 "Contrast", 5 "Brightness", 6 "Enhance Radius",
// 7 "Enhance Amount", 8 "Enhance denoise" ----

int BitmapShape::propertyCount() const
{
    // Three shared properties and six added ones. The switch in propertyNames relies on this count
    // for its default branch.
    return 9;
}

bool BitmapShape::propertyNames(int index, PropertyInfo &info) const
{
    if (index < 3)
        return Shape::propertyNames(index, info);
    if (index >= propertyCount())
        return false;
    addedDefaults(index, info);
    constexpr const char *ctx = "BitmapShape";
    // Fills the description that addedDefaults has just cleared, so it has to run after it.
    const auto describe = [&info, ctx](const char *text, const char *disambiguation) {
        info.description = QCoreApplication::translate(ctx, text, disambiguation);
    };
    switch (index) {
    case 3:
        setName(info, ctx, "Gamma", "Gamma curve control");
        describe("Adjusts the mid-tone curve for images. 1.0 is normal.\n"
                 "lower values brightnen the mid tones, and higher values will darken them",
                 "Gamma curve control description");
        floatRange(info, 0.0f, kMaxFloat, 0.05f);
        return true;
    case 4:
        setName(info, ctx, "Contrast");
        describe("Increases or decreases image contrast", "Contrast control description");
        // A percentage for display. The field holds a hundredth of it, so the range corresponds to
        // -1 to 1 in storage.
        floatRange(info, -100.0f, 100.0f, 1.0f);
        return true;
    case 5:
        setName(info, ctx, "Brightness");
        describe("Increases or decreases image brightness", "Brightness control description");
        floatRange(info, -100.0f, 100.0f, 1.0f);
        return true;
    case 6:
        setName(info, ctx, "Enhance Radius");
        describe("Radius of contrast enhancement - 0 is none", "Enhancement radius control description");
        intRange(info, 0, 100, 1);
        return true;
    case 7:
        setName(info, ctx, "Enhance Amount");
        describe("Increases or decreases contrast enhancement", "Enhancement control description");
        // Also a percentage: 0 to 1500 corresponds to a stored amount of 0 to 15, and one step of
        // 25 to 0.25.
        floatRange(info, 0.0f, 1500.0f, 25.0f);
        return true;
    // Only index 8 gets here, since lower and higher indices have been dealt with above. Raising
    // propertyCount without a new case would give the new index this name.
    default:
        setName(info, ctx, "Enhance denoise");
        describe("Use to reduce noise in smooth areas", "Enhance denoise control description");
        intRange(info, 0, 255, 1);
        return true;
    }
}

bool BitmapShape::getFloatProperty(int index, float &value) const
{
    switch (index) {
    // Gamma is shown as stored, while the three values below are scaled: a contrast of 0.25 reads
    // as 25.
    case 3: value = gamma; return true;
    case 4: value = contrast * 100.0f; return true;
    case 5: value = brightness * 100.0f; return true;
    case 7: value = enhanceAmount * 100.0f; return true;
    default: return index < 3 && Shape::getFloatProperty(index, value);
    }
}

bool BitmapShape::getIntProperty(int index, int &value) const
{
    // The two integer settings, radius and denoise, are whole numbers without the factor of 100.
    switch (index) {
    case 6: value = enhanceRadius; return true;
    case 8: value = enhanceDenoise; return true;
    default: return index < 3 && Shape::getIntProperty(index, value);
    }
}

bool BitmapShape::setFloatProperty(int index, float value)
{
    switch (index) {
    case 3: gamma = value; break;
    // The inverse of the factor in getFloatProperty, so 25 is stored as 0.25. Both places have to
    // change together.
    case 4: contrast = value / 100.0f; break;
    case 5: brightness = value / 100.0f; break;
    case 7: enhanceAmount = value / 100.0f; break;
    default: return index < 3 && Shape::setFloatProperty(index, value);
    }
    // All three stages are marked whichever value changed. This happens before afterPropertySet,
    // so that call already finds them dirty.
    toneDirty = 1;
    blurDirty = 1;
    displayDirty = 1;
    afterPropertySet();
    return true;
}

bool BitmapShape::setIntProperty(int index, int value)
{
    switch (index) {
    case 6: enhanceRadius = value; break;
    case 8: enhanceDenoise = value; break;
    default: return index < 3 && Shape::setIntProperty(index, value);
    }
    // The sharpening must be redone even when the amount is unchanged.
    appliedAmount = -1.0f;
    // The -1 above lies outside the 0 to 15 that the offered amounts give in storage, so it
    // matches none of them.
    toneDirty = 1;
    blurDirty = 1;
    displayDirty = 1;
    afterPropertySet();
    return true;
}
