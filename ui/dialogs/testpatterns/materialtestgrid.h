#pragma once

// The material test design: a grid of squares, each on a layer of its own
// copied from the material template with the row's and the column's value
// written in, with value labels, axis titles, the line of the parameters
// that stay fixed, a title and a border. Built anew from the dialog's
// settings at every change and before every run; the dialog owns the result.

#include "app/core/statictables.h"
#include "model/shapes/fontentry.h"

#include <QString>

#include <array>
#include <memory>
#include <span>
#include <vector>

class CutSetting;
class GroupShape;

// The dialog's settings as one build reads them.
struct MaterialTestGridInputs
{
    int rows = 10;
    int columns = 10;
    float cellHeight = 5.0f; // mm
    float cellWidth = 5.0f;  // mm
    int paramY = MaterialTestSpeed;
    int paramX = MaterialTestPower;
    // As the boxes show them, in display units.
    float yMin = 0.0f, yMax = 0.0f, xMin = 0.0f, xMax = 0.0f;
    float centerX = 50.0f, centerY = 50.0f; // mm
    QString title;
    // The program's three templates; a build only clears their library link.
    CutSetting *materialCut = nullptr;
    CutSetting *textCut = nullptr;
    CutSetting *borderCut = nullptr;
    // The machine: galvo only with a protocol that says so; the other three
    // as the protocol answers.
    bool galvo = false;
    bool uvSource = false;
    bool supportsFrequency = false;
    bool supportsPulseWidth = false;
    // Display units.
    int unitMode = 0;
    float lengthFactor = 1.0f;
    float speedFactor = 1.0f;
    QString lengthAbbrev;
    std::array<QString, 6> unitTexts; // by MaterialTestUnitKind
    // -1 on an axis whose device origin is mirrored.
    float signX = 1.0f, signY = 1.0f;
    FontEntry font;
};

struct MaterialTestGrid
{
    MaterialTestGrid();
    MaterialTestGrid(MaterialTestGrid &&) noexcept;
    MaterialTestGrid &operator=(MaterialTestGrid &&) noexcept;
    ~MaterialTestGrid();

    // Cell layers, the text layer, the border layer; declared before the
    // group so that the shapes go first.
    std::vector<std::unique_ptr<CutSetting>> layers;
    std::unique_ptr<GroupShape> group;
    QString outputSize; // the text of the dialog's output size label
};

// Gap between cells and the largest text height: small on a galvo marker.
constexpr float kMaterialTestGapGalvo = 0.3f;
constexpr float kMaterialTestTextGalvo = 3.0f;
constexpr float kMaterialTestGapLaser = 1.5f;
constexpr float kMaterialTestTextLaser = 10.0f;
constexpr float kMaterialTestBorderMargin = 3.0f;

std::span<const MaterialTestLimit> materialTestTable(bool galvo);

// Writes one value, in display units, into the layer's first sub-layer.
void applyMaterialTestParameter(CutSetting &layer, int param, float value, float lengthFactor, float speedFactor);

// A cell's burn key: how hard it burns, for ordering the cells.
float materialTestBurnKey(const CutSetting &layer);

MaterialTestGrid buildMaterialTestGrid(const MaterialTestGridInputs &in);
