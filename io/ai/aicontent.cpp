// The content interpreter shared by PDF page content and PostScript-era
// Illustrator lines: the line driver, the tokenizer, the operand stack, the
// operator dispatch, groups, layers and the skipped text and sections.

#include "io/ai/aitranslator.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QDebug>

#include <cctype>

namespace {

// Operands pile up only in broken content: a stack this deep is emptied
// before the next push, which no real operator notices.
constexpr qsizetype kMaxOperands = 65536;

// The cast matters: isspace is undefined for negative values, and a byte of 0x80 or above is
// negative where char is signed.
bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The first byte decides: a number, a "/name", a "(string)" or a "<<dictionary>>" starts with
// neither a letter nor a star and so counts as an operand.
bool isOperatorToken(const QByteArray &t)
{
    return !t.isEmpty() && (isAsciiLetter(t[0]) || t[0] == '*');
}

// One line of content from pos, its break consumed and trailing white space
// removed.
QByteArray takeLine(const QByteArray &content, int &pos)
{
    const int n = int(content.size());
    const int start = pos;
    while (pos < n && content[pos] != '\r' && content[pos] != '\n')
        ++pos;
    int end = pos;
    if (pos < n) {
        // A carriage return with a line feed behind it is one break, and either alone is a break
        // too. From "q\r\nQ" with pos 0 the result is "q" and pos becomes 3, the start of "Q".
        if (content[pos] == '\r' && pos + 1 < n && content[pos + 1] == '\n')
            pos += 2;
        else
            ++pos;
    }
    // runContentStream looks for the last word behind the last blank, so a blank left at the end
    // would make that word empty.
    while (end > start && isSpace(content[end - 1]))
        --end;
    return content.mid(start, end - start);
}

// Hands each token of the line to take, in order, until take returns false.
// A line is never held as a list of tokens: content may come as one line of
// many megabytes.
template <typename Take>
void forEachContentToken(const QByteArray &line, Take take)
{
    QByteArray current;
    // Remembers that take has refused a token. The flush after the loop then drops what is still
    // collected instead of handing it over.
    bool going = true;
    auto flush = [&] {
        if (!current.isEmpty() && going)
            going = take(current);
        current.clear();
    };
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n && going; ++i) {
        const char c = line[i];
        if (isSpace(c)) {
            flush();
        } else if (c == '/') {
            // A slash ends the token before it even without white space, so "/A/B" gives "/A" and
            // "/B". The slash stays as the first byte, which keeps a name from passing as an
            // operator.
            flush();
            current.append('/');
        } else if (c == '(') {
            flush();
            qsizetype j = i + 1;
            // A string ends at the first closing parenthesis that has no backslash before it.
            // "(a\)b) Tj" gives the token "(a)b)" and then "Tj". Blanks inside do not split it,
            // and j - 1 is never below i.
            while (j < n && !(line[j] == ')' && line[j - 1] != '\\'))
                ++j;
            // A string that is not closed on the line takes the rest of it. The index i is then
            // set to the last byte used, and the loop's own step moves past it.
            const qsizetype end = j < n ? j : n - 1;
            current = line.mid(i, end - i + 1);
            current.replace("\\(", "(");
            current.replace("\\)", ")");
            flush();
            i = end;
        } else if (c == '<' && i + 1 < n && line[i + 1] == '<') {
            flush();
            // The dictionary ends at the first '>', together with a second one right behind it,
            // and is handed over as a single operand, blanks included. Without any '>' it runs to
            // the end of the line.
            const qsizetype j = line.indexOf('>', i + 2);
            qsizetype end;
            if (j < 0)
                end = n - 1;
            else
                end = (j + 1 < n && line[j + 1] == '>') ? j + 1 : j;
            current = line.mid(i, end - i + 1);
            flush();
            i = end;
        } else {
            current.append(c);
        }
    }
    flush();
}

} // namespace

// Appends to the list and leaves tokens already in it alone, so a caller that reuses a list has to
// clear it first.
void tokenizeContentLine(const QByteArray &line, QList<QByteArray> &tokens)
{
    tokens.reserve(tokens.size() + 8);
    forEachContentToken(line, [&tokens](const QByteArray &t) {
        tokens.append(t);
        return true;
    });
}

// Cuts the content into lines and passes them to interpretLine. The open path, its current point
// and its vertex index live here, so a path may span many lines but is not carried from one call
// to another, while operands, matrix and colours are members and do carry over.
void AITranslator::runContentStream(PDFObject_Dictionary *holder, const QByteArray &content,
                                    int start)
{
    // Forms drawn by forms may run the same bytes many times over.
    m_interpretedBytes += content.size() - std::min<qint64>(start, content.size());
    // The count runs over all calls and is raised before a line is read, so content that crosses
    // the limit is not interpreted at all rather than in part.
    if (m_interpretedBytes > AILimits::MaxInterpretedBytes) {
        budget.exceed(ImportLimit::NestedData);
        return;
    }
    PathShape *currentPath = nullptr;
    Point2 currentPoint;
    int currentVertex = -1;
    int pos = std::max(start, 0);
    while (pos < content.size() && !budget.exceeded()) {
        const QByteArray line = takeLine(content, pos);
        // Marked content lines are recognised by their last word and skipped whole, which keeps
        // their tags and dictionaries off the operand stack. A line without a blank, such as
        // "EMC", is its own last word.
        const qsizetype space = line.lastIndexOf(' ');
        const QByteArray last = space < 0 ? line : line.mid(space + 1);
        if (last == "BDC" || last == "EMC")
            continue;
        // What follows BI is image data rather than lines of operators, so the content and the
        // position go to readInlineImage and the line driver resumes from pos.
        if (last == "BI") {
            readInlineImage(content, pos);
            continue;
        }
        // The result is not used: a line that is broken off loses only its own rest, and the next
        // one is read as usual.
        interpretLine(line, currentPath, currentPoint, currentVertex, holder);
    }
}

// Runs one line token by token: operands are stacked, operators go to dispatchOperator. Returns
// false when a group could not be opened or closed, which also ends the line. The stack is not
// emptied at the line's end, so an operator may stand on a later line than its operands.
bool AITranslator::interpretLine(const QByteArray &line, PathShape *&currentPath,
                                 Point2 &currentPoint, int &currentVertex,
                                 PDFObject_Dictionary *holder)
{
    const Point2 pointScale = mirroredPointScale();
    m_sx = pointScale.x * scale;
    m_sy = pointScale.y * scale;

    // The skip state starts anew with each line. BX counts only as the first token and its
    // skipping ends with the line at the latest, whereas inTextObject is a member and makes the
    // following lines skip as well until ET.
    enum class Skip { None, ToEX, ToET };
    Skip skip = Skip::None;
    bool first = true;
    bool lineOk = true;
    forEachContentToken(line, [&](QByteArray token) {
        // Text is looked at only on the first token. What follows BT on the same line therefore
        // still reaches dispatchOperator, whose ET case closes the text object there.
        if (first) {
            first = false;
            if (token == "BX")
                skip = Skip::ToEX;
            else if (inTextObject)
                skip = Skip::ToET;
        }
        if (skip == Skip::ToEX) {
            if (token == "EX")
                skip = Skip::None;
            return true;
        }
        if (skip == Skip::ToET) {
            // What follows ET on the line is interpreted again: inside a text object, "(A) Tj ET 1
            // 0 0 RG" runs only "1 0 0 RG".
            if (token == "ET") {
                skip = Skip::None;
                inTextObject = false;
            }
            return true;
        }
        if (isOperatorToken(token)) {
            bool stopLine = false;
            dispatchOperator(token, currentPath, currentPoint, currentVertex, holder, lineOk,
                             stopLine);
            return lineOk && !stopLine && !budget.exceeded();
        }
        if (token == ";") {
            operands.clear();
            return true;
        }
        // Array brackets are taken off so that "[3 5] 0 d" stacks 3, 5 and 0 as plain numbers. A
        // bracket standing alone leaves an empty token, which is not stacked.
        if (token.startsWith('['))
            token.remove(0, 1);
        else if (token.endsWith(']'))
            token.chop(1);
        if (token.isEmpty())
            return true;
        if (operands.size() >= kMaxOperands)
            operands.clear();
        operands.append(token);
        return true;
    });
    return lineOk;
}

// Reads an operand as a number and gives 0 for an index outside the stack, for text that is no
// number and for a value that is not finite. Callers may therefore ask for operands without
// checking each one.
float AITranslator::operandFloat(qsizetype i) const
{
    if (i < 0 || i >= operands.size())
        return 0.0f;
    bool ok = false;
    const float v = operands[i].toFloat(&ok);
    return ok && isFiniteNumber(v) ? v : 0.0f;
}

// Selects by one letter and compares the whole token only where operators sharing that letter must
// be told apart. The cases check the operand count, and too few operands leave the state as it
// was. Afterwards the stack is emptied, unless the case sets clear to false; a new case that wants
// to keep its operands has to do the same.
void AITranslator::dispatchOperator(const QByteArray &token, PathShape *&currentPath,
                                    Point2 &currentPoint, int &currentVertex,
                                    PDFObject_Dictionary *holder, bool &lineOk, bool &stopLine)
{
    Q_UNUSED(stopLine);
    // A star before a letter is passed over, so "*u" opens a group as "u" does, while a lone "*"
    // reaches its own case. The token must not be empty, which isOperatorToken has ensured.
    const char letter = token.size() > 1 && token[0] == '*' ? token[1] : token[0];
    const qsizetype n = operands.size();
    // Counts from the top of the stack, 1 being the last operand, so stray values left underneath
    // do not shift the reading.
    auto lastFloat = [&](qsizetype k) { return operandFloat(n - k); };
    bool clear = true;

    switch (letter) {
    case '*':
        discardPending(currentPath);
        break;
    case 'B':
        if (token == "BT") {
            inTextObject = true;
            clear = false;
        } else {
            paint(token, letter, currentPath, currentVertex);
        }
        break;
    case 'b':
    case 'F':
    case 'f':
    case 'h':
        paint(token, letter, currentPath, currentVertex);
        break;
    case 'C':
    case 'c':
        if (token == "cm") {
            if (n >= 6) {
                // Only the last six operands form the matrix: of eight, the first two are dropped.
                operands.remove(0, n - 6);
                const Matrix2 m(operandFloat(0), operandFloat(1), operandFloat(2), operandFloat(3),
                                operandFloat(4), operandFloat(5));
                // The left factor is applied first, so the new matrix acts on the points before
                // the one in force. Swapping the two would break nested transforms.
                ctm = m * ctm;
            }
        } else if (token == "CS" || token == "cs") {
            if (n == 1)
                selectColorModel(operands[0], holder);
        } else if (token == "c" || token == "C" || token == "curveto") {
            // A curve needs a point to start from, so without an open path it is dropped.
            if (n == 6 && currentPath) {
                curveTo(currentPath, currentPoint, currentVertex);
            }
        }
        break;
    case 'D':
        if (token == "Do" && n >= 1)
            drawXObject(holder);
        break;
    case 'E':
        if (token == "ET")
            inTextObject = false;
        clear = false;
        break;
    case 'G':
    case 'g':
        // The whole token is compared because "gs" shares the letter: its name operand would read
        // as 0 and set the colour to black.
        if ((token == "G" || token == "g") && n >= 1) {
            // The capital operator sets the stroke colour and the small one the fill colour, as in
            // the K and R cases.
            const QColor c = colorFromGray(lastFloat(1));
            (letter == 'G' ? strokeColor : fillColor) = c;
        }
        break;
    case 'K':
    case 'k':
        if (n == 4) {
            const QColor c = colorFromCmyk(operandFloat(0), operandFloat(1), operandFloat(2),
                                           operandFloat(3));
            (letter == 'K' ? strokeColor : fillColor) = c;
        } else {
            clear = false;
        }
        break;
    case 'L':
    case 'l':
        if (token.toLower() == "l") {
            if (n == 2 && currentPath)
                lineTo(currentPath, currentPoint, currentVertex);
        } else if (token == "Lb") {
            // The third operand shows or hides the layer. A first operand of 0 hides it as well,
            // unless the preference for hidden layers is on; missing preferences count as off. The
            // line "1 1 1 1 0 0 0 0 0 0 Lb" gives a visible layer.
            if (n >= 3) {
                inLayer = true;
                layerVisible = operands[2].toInt() != 0;
                const AppPrefs *prefs = appState().prefs;
                if (!(prefs && prefs->importHiddenAILayers) && operands[0].toInt() == 0)
                    layerVisible = false;
            }
        } else if (token == "LB") {
            inLayer = false;
        }
        break;
    case 'm':
        if (n == 2) {
            // currentPath is dereferenced right after this call, so beginSubpath has to leave a
            // path in it.
            beginSubpath(currentPath);
            const Point2 p = mapPoint(operandFloat(0), operandFloat(1));
            currentPoint = p;
            // Taken before the append, the size is the index the new vertex gets: with three
            // vertices present it is 3.
            currentVertex = int(currentPath->verts.size());
            appendVertex(currentPath, p);
        }
        break;
    case 'N':
    case 'n':
        discardPending(currentPath);
        break;
    case 'Q':
        // A restore without a matching save falls back to the identity instead of reading an empty
        // stack.
        if (ctmStack.isEmpty())
            ctm = Matrix2::identity;
        else
            ctm = ctmStack.takeLast();
        break;
    case 'q':
        // Unbalanced saves are bounded by the content's length; cap them too.
        if (ctmStack.size() < kMaxOperands)
            ctmStack.append(ctm);
        break;
    case 'R':
    case 'r':
        if (token == "re") {
            if (n >= 4)
                rectangle(currentPath, currentPoint, currentVertex);
        } else if (token == "RG" || token == "rg") {
            if (n >= 3) {
                const QColor c = colorFromRgb(lastFloat(3), lastFloat(2), lastFloat(1));
                (letter == 'R' ? strokeColor : fillColor) = c;
            }
        }
        break;
    case 'S':
    case 's':
        if (token == "SC" || token == "SCN" || token == "sc" || token == "scn")
            setColorByModel(letter == 'S');
        else
            paint(token, letter, currentPath, currentVertex);
        break;
    case 'T':
        if (token == "To")
            skipTextLines = true;
        else if (token == "TO")
            skipTextLines = false;
        break;
    case 'U':
        clear = false;
        if (!endGroup())
            lineOk = false;
        break;
    case 'u':
        clear = false;
        if (!beginGroup())
            lineOk = false;
        break;
    case 'V':
    case 'v':
        if (n == 4 && currentPath)
            curveV(currentPath, currentPoint, currentVertex);
        break;
    case 'Y':
    case 'y':
        if (n == 4 && currentPath)
            curveY(currentPath, currentPoint, currentVertex);
        break;
    case 'X':
        if (token == "XA" || token == "Xa") {
            if (n >= 3) {
                const QColor c = colorFromRgb(lastFloat(3), lastFloat(2), lastFloat(1));
                (token == "XA" ? strokeColor : fillColor) = c;
            }
        } else if (token == "XK" || token == "Xk") {
            if (n >= 4) {
                const QColor c = colorFromCmyk(operandFloat(0), operandFloat(1), operandFloat(2),
                                               operandFloat(3));
                (token == "XK" ? strokeColor : fillColor) = c;
            }
        } else if (token == "XX" || token == "Xx") {
            if (n >= 1) {
                // The model is the last operand, 0 for CMYK and 1 for RGB. CMYK is read from the
                // bottom of the stack. RGB is read above two further operands and the model: "1 0
                // 0 (Red) 0 1 Xx" has six operands and gives 1, 0, 0.
                const int model = operands[n - 1].toInt();
                // Black stays for a model other than 0 and 1. When the operands are too few for
                // the model, set becomes false and the former colour is kept.
                QColor c(0, 0, 0, 255);
                bool set = true;
                if (model == 0) {
                    if (n >= 5)
                        c = colorFromCmyk(operandFloat(0), operandFloat(1), operandFloat(2),
                                          operandFloat(3));
                    else
                        set = false;
                } else if (model == 1) {
                    if (n >= 6)
                        c = colorFromRgb(lastFloat(6), lastFloat(5), lastFloat(4));
                    else
                        set = false;
                }
                if (set)
                    (token == "XX" ? strokeColor : fillColor) = c;
            }
        } else if (token == "XI") {
            if (n >= 17)
                readRaster();
        }
        break;
    default:
        break;
    }
    if (clear)
        operands.clear();
}

// Counts the current group itself, so the top group has depth 1 and no group has depth 0.
int AITranslator::currentGroupDepth() const
{
    // Walked rather than counted: forms and unbalanced "U"s move the current
    // group in ways a counter would lose track of.
    int depth = 0;
    for (const GroupShape *g = currentGroup; g; g = g->parent)
        ++depth;
    return depth;
}

// Opens a group inside the current one and makes it current. All the refusals come before the
// allocation, so a false result leaves the tree as it was and nothing to free.
bool AITranslator::beginGroup()
{
    if (!currentGroup) {
        qDebug() << "no group to add to";
        return false;
    }
    if (currentGroupDepth() >= ImportLimits::MaxGroupDepth) {
        budget.exceed(ImportLimit::GroupDepth);
        return false;
    }
    if (!budget.addShapes(1))
        return false;
    auto *g = new GroupShape;
    currentGroup->addChild(g, false);
    currentGroup = g;
    return true;
}

// Goes back to the parent group and deletes the closed one if it is empty. With no current group
// there is nothing to do, which counts as success.
bool AITranslator::endGroup()
{
    if (!currentGroup)
        return true;
    GroupShape *closed = currentGroup;
    GroupShape *parent = closed->parent;
    // The top group is never left. A surplus "U" is ignored if that group holds something and ends
    // the line if it is empty.
    if (!parent) {
        if (closed->childCount() == 0) {
            qDebug() << "no group to remove from";
            return false;
        }
        return true;
    }
    // Moved before the closed group may be deleted, so that currentGroup never points at a freed
    // object.
    currentGroup = parent;
    if (closed->childCount() == 0) {
        // Without update: invalidating a parent of many children on every
        // empty group would make "u U" runs quadratic; the finished import
        // invalidates the whole tree once.
        parent->removeChild(closed, false);
        delete closed;
    }
    return true;
}
