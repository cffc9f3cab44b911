#pragma once

// Names and letters of the geometry texts inside "Shape" elements, shared by
// the project writer and reader so that both spell them once.

#include <QLatin1StringView>

namespace geometrylist {

using L1 = QLatin1StringView;

// ---- elements ----
inline constexpr L1 XForm{"XForm"};         // "a b c d e f"
inline constexpr L1 Tabs{"Tabs"};           // "x,y " per tab point
inline constexpr L1 VertList{"VertList"};   // format 1 vertex text
inline constexpr L1 PrimList{"PrimList"};   // format 1 primitive text
inline constexpr L1 Vertex{"V"};            // format 0 vertex element
inline constexpr L1 Primitive{"P"};         // format 0 primitive element
inline constexpr L1 XForm3d{"XForm3d"};     // twelve values
inline constexpr L1 Vert3List{"Vert3List"}; // "Vx y z" per vertex
inline constexpr L1 FaceList{"FaceList"};   // "T i j kNx y z" / "P ...N..."

// ---- shared-list identifiers (attributes of a path element) ----
inline constexpr L1 VertId{"VertID"};
inline constexpr L1 PrimId{"PrimID"};

// ---- format 1 vertex text: "V" x " " y, then optional named values ----
inline constexpr char VertexMark = 'V';
inline constexpr L1 C0x{"c0x"};
inline constexpr L1 C0y{"c0y"};
inline constexpr L1 C1x{"c1x"};
inline constexpr L1 C1y{"c1y"};
inline constexpr char SmoothMark = 'S';

// ---- format 1 primitive text ----
inline constexpr char LineMark = 'L';
inline constexpr char CubicMark = 'B';
inline constexpr L1 LineClosed{"LineClosed"}; // lines 0-1 ... (m-1)-0
inline constexpr L1 LineOpen{"LineOpen"};     // lines 0-1 ... (m-2)-(m-1)

// ---- format 0 vertex and primitive attributes ----
// Absent c0x / c1x stand for 1, absent c0y / c1y for 0.
inline constexpr L1 VertexX{"vx"};
inline constexpr L1 VertexY{"vy"};
inline constexpr L1 VertexSmooth{"sm"};
inline constexpr float AbsentControlX = 1.0f;
inline constexpr float AbsentControlY = 0.0f;
inline constexpr L1 PrimType{"T"};   // "L" or "B"
inline constexpr L1 PrimStart{"p0"};
inline constexpr L1 PrimEnd{"p1"};
inline constexpr L1 PrimTypeLine{"L"};
inline constexpr L1 PrimTypeCubic{"B"};

// ---- face text ----
inline constexpr char TriangleMark = 'T';
inline constexpr char PolygonMark = 'P';
inline constexpr char NormalMark = 'N';

// Room reserved per vertex when a list text is built.
inline constexpr int CharsPerVertex = 25;

} // namespace geometrylist
