// The PDF object reader: lines and object headers of the file scan, the
// value parser, streams, indirect objects and object streams, and the
// look-ups the page import and the interpreter use.

#include "io/ai/aitranslator.h"

#include <QDebug>

#include <cctype>

namespace {

// Turns the bytes at data into PDFObject trees and files the numbered ones in objects. The readers
// share the cursor pos: each starts there and leaves it behind what it consumed, so calls must
// follow the order of the bytes. parseIndirectObject takes one value from parseObject, which picks
// a parser by the first byte and recurses for arrays and dictionaries, and hands the result to
// storeObject. A dictionary followed by a stream body becomes a stream, and an object stream is
// unpacked by a nested translator into the outer table. The look-ups at the end search that table
// and follow references through it.
bool isWhite(unsigned char c)
{
    return std::isspace(c) != 0;
}

// The white space skipped before a value.
bool isSpaceTabEol(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Names end at these bytes, and a real number is accepted only when one of them follows it.
bool isDelimiter(unsigned char c)
{
    switch (c) {
    case '\t': case '\n': case '\r': case ' ': case '(': case ')': case '/': case '<': case '>':
    case '[': case ']':
        return true;
    default:
        return false;
    }
}

// Decimal digits in unsigned arithmetic, so a long number wraps as 32 bits
// do without undefined behaviour; "-" anywhere negates, "+" is ignored.
int32_t parseDecimal(const QByteArray &text)
{
    uint32_t value = 0;
    bool negative = false;
    // Reading stops at the first byte that is neither digit nor sign, so "12abc" gives 12 and
    // empty text gives 0.
    for (const char ch : text) {
        if (ch >= '0' && ch <= '9')
            value = value * 10u + uint32_t(ch - '0');
        else if (ch == '-')
            negative = true;
        else if (ch != '+')
            break;
    }
    // Subtracting from zero in unsigned arithmetic yields the two's complement pattern: 15 becomes
    // 4294967281, which the cast turns into -15.
    if (negative)
        value = 0u - value;
    return int32_t(value);
}

} // namespace

// Trims in place. NUL bytes count as blanks at both ends, but line ends are removed only at the
// back; a line of nothing but blanks becomes empty.
void trimLineEnds(QByteArray &line)
{
    qsizetype end = line.size();
    while (end > 0) {
        const char c = line[end - 1];
        if (c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' ')
            --end;
        else
            break;
    }
    qsizetype start = 0;
    while (start < end && (line[start] == '\0' || line[start] == ' ' || line[start] == '\t'))
        ++start;
    line = line.mid(start, end - start);
}

// Takes ownership of o. A number seen again replaces the earlier object and frees it, so pointers
// obtained from the table before this call may dangle afterwards.
void AITranslator::storeObject(int32_t number, PDFObject *o)
{
    auto it = objects.find(number);
    if (it != objects.end()) {
        // Storing the same pointer twice must not free the object that stays in the table.
        if (it.value() != o)
            delete it.value();
        it.value() = o;
    } else {
        objects.insert(number, o);
    }
}

// Skips leading white space, blank lines included, and returns the next line without trailing
// white space. False means the data ended before a line end; line may still hold text then, so
// callers look at it before they act on the result.
bool AITranslator::readLine(QByteArray &line)
{
    line.clear();
    while (pos < size && isWhite(static_cast<unsigned char>(data[pos])))
        ++pos;
    const qint64 start = pos;
    bool ended = false;
    while (pos < size) {
        const char c = data[pos++];
        if (c == '\r' || c == '\n') {
            // A CR LF pair is consumed as one line end, which matters where stream bytes follow
            // the line directly.
            if (pos < size && (data[pos] == '\r' || data[pos] == '\n'))
                ++pos;
            ended = true;
            break;
        }
    }
    line = QByteArray(data + start, pos - start);
    qsizetype end = line.size();
    while (end > 0 && isWhite(static_cast<unsigned char>(line[end - 1])))
        --end;
    line.truncate(end);
    return ended;
}

// Collects an object header byte by byte so that a value on the same line stays unread. For "12 0
// obj <<" it returns "12 0 obj" with pos on "<<"; for "12 0 obj<<" the punctuation ends the header
// and is not consumed. False means the data ran out, whatever line holds by then.
bool AITranslator::readObjectHeaderLine(QByteArray &line)
{
    line.clear();
    if (pos < size && data[pos] == '%')
        return readLine(line);
    while (pos < size) {
        const auto c = static_cast<unsigned char>(data[pos]);
        if (c == '\n') {
            ++pos;
            return true;
        }
        if (c == '\r') {
            ++pos;
            if (pos < size && data[pos] == '\n')
                ++pos;
            return true;
        }
        // Punctuation after collected text starts the value and is left for the parser. With
        // nothing collected yet this is no header, and the whole line is taken instead.
        if (std::ispunct(c)) {
            if (!line.isEmpty())
                return true;
            return readLine(line);
        }
        // The blank counts as the end only after "obj"; the blanks between the two numbers are
        // kept in the line.
        if (isWhite(c) && line.endsWith("obj")) {
            ++pos;
            return true;
        }
        line.append(char(c));
        ++pos;
    }
    return false;
}

void AITranslator::skipWhite()
{
    while (pos < size && isWhite(static_cast<unsigned char>(data[pos])))
        ++pos;
}

void AITranslator::skipSpaceTabEol()
{
    while (pos < size && isSpaceTabEol(static_cast<unsigned char>(data[pos])))
        ++pos;
}

// Expects pos just behind the "/" and stops on the delimiter without consuming it. The name is
// empty when a delimiter follows the slash at once.
QByteArray AITranslator::readName()
{
    const qint64 start = pos;
    while (pos < size && !isDelimiter(static_cast<unsigned char>(data[pos])))
        ++pos;
    return QByteArray(data + start, pos - start);
}

PDFObject *AITranslator::parseObject()
{
    return parseObjectAt(0);
}

// Chooses the parser from the first byte after white space. The caller owns the result. A null
// pointer means no value was built, which differs from the PDF null, returned as a PDFObject_Null.
// Only arrays and dictionaries raise depth, since only they recurse.
PDFObject *AITranslator::parseObjectAt(int depth)
{
    skipSpaceTabEol();
    if (pos >= size)
        return nullptr;
    const auto c = static_cast<unsigned char>(data[pos]);
    switch (c) {
    case '(':
        ++pos;
        return parseLiteralString();
    case '<':
        // "<<" has to be tested before the single "<", or every dictionary would be read as a hex
        // string.
        if (pos + 1 < size && data[pos + 1] == '<') {
            pos += 2;
            return parseDictionary(depth + 1);
        }
        ++pos;
        return parseHexString();
    case '[':
        ++pos;
        return parseArray(depth + 1);
    case '/':
        ++pos;
        return new PDFObject_Name(readName());
    case '+': case '-': case '.':
        return parseInteger();
    case 't': case 'f':
        return parseBoolean();
    case 'n':
        // The length test comes first, so the three bytes after the "n" are read only when they
        // exist.
        if (size - pos >= 4 && data[pos + 1] == 'u' && data[pos + 2] == 'l' && data[pos + 3] == 'l') {
            pos += 4;
            return new PDFObject_Null;
        }
        break;
    case 'e':
        // An empty object meeting its "endobj": nothing is consumed.
        return new PDFObject_Int(0);
    default:
        if (c >= '0' && c <= '9')
            return parseNumberOrReference();
        break;
    }
    // A byte that begins no value is passed over, so parsing moves on.
    ++pos;
    return nullptr;
}

PDFObject *AITranslator::parseNumberOrReference()
{
    // The look-ahead runs to the first byte that decides; the result of one
    // scan holds for every later start before the byte it found, which keeps
    // long runs of numbers from being scanned again and again.
    const qint64 start = pos;
    qint64 stop;
    // The cached stop applies only to starts inside the scanned range, and only while data stays
    // the same buffer.
    if (start >= m_lookAheadFrom && start <= m_lookAheadStop) {
        stop = m_lookAheadStop;
    } else {
        stop = start;
        while (stop < size) {
            const char b = data[stop];
            if (b == '(' || b == '/' || b == '>' || b == ']' || b == '.' || b == 'R')
                break;
            ++stop;
        }
        m_lookAheadFrom = start;
        m_lookAheadStop = stop;
    }
    // With no deciding byte before the end nothing is consumed; parseArray relies on its own step
    // forward in that case.
    if (stop >= size)
        return nullptr;
    const char b = data[stop];
    if (b == '.')
        return parseReal();
    // An "R" ahead makes a reference only if at most two runs of white space lie before it. In "[7
    // 12 0 R]" the scan from 7 meets three runs, so 7 is an integer; the scan from 12 meets two,
    // so "12 0 R" is a reference.
    if (b == 'R') {
        int runs = 0;
        bool inRun = false;
        for (qint64 i = start; i < stop && runs <= 2; ++i) {
            const bool white = isWhite(static_cast<unsigned char>(data[i]));
            if (white && !inRun)
                ++runs;
            inRun = white;
        }
        if (runs <= 2)
            return parseReference();
    }
    return parseInteger();
}

// Measures the number first and moves pos only on success. A decimal point anywhere in it passes
// the untouched start to parseReal. A number that touches the end of the data gives null.
PDFObject *AITranslator::parseInteger()
{
    const qint64 start = pos;
    qint64 i = pos;
    bool point = false;
    while (i < size) {
        const char b = data[i];
        if (b == '.')
            point = true;
        else if (!((b >= '0' && b <= '9') || b == '+' || b == '-'))
            break;
        ++i;
    }
    if (point)
        return parseReal();
    if (i >= size)
        return nullptr;
    pos = i;
    return new PDFObject_Int(parseDecimal(QByteArray(data + start, i - start)));
}

PDFObject *AITranslator::parseReal()
{
    const qint64 start = pos;
    while (pos < size) {
        const char b = data[pos];
        if (!((b >= '0' && b <= '9') || b == '+' || b == '-' || b == '.'))
            break;
        ++pos;
    }
    // The number must be followed by a delimiter, so one that runs into other text or into the end
    // of the data gives null. pos stays behind the digits in either case.
    if (pos >= size || !isDelimiter(static_cast<unsigned char>(data[pos])))
        return nullptr;
    bool ok = false;
    const float v = QByteArray(data + start, pos - start).toFloat(&ok);
    // Values that overflow a float are refused here, so no infinity or NaN gets into the object
    // tree.
    if (!ok || !isFiniteNumber(v))
        return nullptr;
    return new PDFObject_Real(v);
}

// Copies the text up to the "R" with each run of white space reduced to one blank, so that split
// yields clean fields: "12", a line break and "0 R" give number 12 and generation 0.
PDFObject *AITranslator::parseReference()
{
    QByteArray text;
    bool inRun = false;
    while (pos < size && data[pos] != 'R') {
        const auto b = static_cast<unsigned char>(data[pos++]);
        if (isWhite(b)) {
            if (!inRun)
                text.append(' ');
            inRun = true;
        } else {
            text.append(char(b));
            inRun = false;
        }
    }
    if (pos >= size)
        return nullptr;
    ++pos; // the "R"
    const QList<QByteArray> fields = text.trimmed().split(' ');
    // value(0) gives an empty array when the field is absent, which parseDecimal reads as 0.
    const int32_t number = parseDecimal(fields.value(0));
    const int32_t generation = fields.size() >= 2 ? parseDecimal(fields[1]) : 0;
    return new PDFObject_Reference(number, generation);
}

PDFObject *AITranslator::parseBoolean()
{
    if (data[pos] == 'f') {
        pos = std::min(size, pos + 5);
        return new PDFObject_Bool(false);
    }
    const bool isTrue = size - pos >= 4 && QByteArray::fromRawData(data + pos, 4) == "true";
    pos = std::min(size, pos + 4);
    return isTrue ? new PDFObject_Bool(true) : nullptr;
}

// Called with pos behind the opening parenthesis. Balanced inner parentheses belong to the text:
// "(a(b)c)" yields "a(b)c", because depth is 1 at the first ")" and 0 only at the second. Data
// that ends before the closing one gives null.
PDFObject *AITranslator::parseLiteralString()
{
    QByteArray out;
    int depth = 0;
    while (pos < size) {
        const char c = data[pos++];
        if (c == ')') {
            if (depth == 0)
                return new PDFObject_String(out);
            --depth;
            out.append(c);
        } else if (c == '(') {
            ++depth;
            out.append(c);
        } else if (c == '\\') {
            if (pos >= size)
                return nullptr;
            const char e = data[pos++];
            switch (e) {
            case 'n': out.append('\n'); break;
            case 'r': out.append('\r'); break;
            case 't': out.append('\t'); break;
            case 'b': out.append('\b'); break;
            case 'f': out.append('\f'); break;
            // A backslash before a line end joins the two lines, so neither byte reaches the
            // string; CR LF counts as one line end.
            case '\n': break;
            case '\r':
                if (pos < size && data[pos] == '\n')
                    ++pos;
                break;
            default:
                if (e >= '0' && e <= '9') {
                    if (size - pos < 2)
                        return nullptr;
                    // Three octal digits form one byte: "\101" is 1*64 + 0*8 + 1 = 65, the letter
                    // A. The mask keeps the low eight bits, so "\777", which is 511, becomes 255.
                    const int v = (e - '0') * 64 + (data[pos] - '0') * 8 + (data[pos + 1] - '0');
                    pos += 2;
                    out.append(char(uint8_t(v & 0xff)));
                } else {
                    out.append(e);
                }
                break;
            }
        } else {
            out.append(c);
        }
    }
    return nullptr;
}

// Called with pos behind the "<". Bytes that are no hex digits are passed over where a first digit
// is expected, and white space may split a pair: "<4 8>" gives the single byte 0x48.
PDFObject *AITranslator::parseHexString()
{
    QByteArray out;
    while (pos < size) {
        const auto c = static_cast<unsigned char>(data[pos++]);
        if (c == '>')
            return new PDFObject_String(out);
        const int high = hexDigitValue(c);
        if (high < 0)
            continue;
        skipWhite();
        if (pos >= size)
            return nullptr;
        const auto d = static_cast<unsigned char>(data[pos]);
        // The ">" is left unread so the next round ends the string: "<9>" yields 0x90 and then
        // returns.
        if (d == '>') {
            // An odd final digit stands before an assumed 0.
            out.append(char(high * 16));
            continue;
        }
        ++pos;
        if (hexDigitValue(d) >= 0)
            out.append(char(high * 16 + hexDigitValue(d)));
    }
    return nullptr;
}

// Called with pos behind the "[". Data that ends before the "]" gives null and frees the array. A
// null item is kept as an entry, so later items hold their positions.
PDFObject *AITranslator::parseArray(int depth)
{
    // Moving pos to the end makes the callers' loops stop too, and the exceeded budget tells them
    // to discard what they have built.
    if (depth > AILimits::MaxObjectDepth) {
        budget.exceed(ImportLimit::ElementDepth);
        pos = size;
        return nullptr;
    }
    auto *array = new PDFObject_Array;
    skipWhite();
    while (pos < size) {
        if (data[pos] == ']') {
            ++pos;
            return array;
        }
        const qint64 before = pos;
        PDFObject *item = parseObjectAt(depth);
        // The budget is tested before the item is added, because a limit hit deep inside must
        // unwind through each enclosing array and dictionary.
        if (budget.exceeded()) {
            delete item;
            break;
        }
        if (pos == before) {
            // An "e" value consumes nothing; step over it.
            delete item;
            ++pos;
            continue;
        }
        skipWhite();
        array->items.append(item);
    }
    delete array;
    return nullptr;
}

// Called with pos behind the "<<". Each round consumes at least one byte, so the loop ends on
// malformed input as well. Unlike an array, a dictionary cut off by the end of the data is still
// returned with the entries read so far.
PDFObject *AITranslator::parseDictionary(int depth)
{
    if (depth > AILimits::MaxObjectDepth) {
        budget.exceed(ImportLimit::ElementDepth);
        pos = size;
        return nullptr;
    }
    auto *dict = new PDFObject_Dictionary;
    skipWhite();
    while (pos < size) {
        if (size - pos >= 2 && data[pos] == '>' && data[pos + 1] == '>') {
            pos += 2;
            break;
        }
        const char first = data[pos++];
        QByteArray key;
        // An entry that does not start with "/" is filed under an empty key, and its first byte is
        // lost.
        if (first == '/') {
            key = readName();
            skipWhite();
        }
        PDFObject *v = parseObjectAt(depth);
        if (budget.exceeded()) {
            delete v;
            delete dict;
            return nullptr;
        }
        skipWhite();
        dict->insert(key, v);
    }
    skipWhite();
    // Only the word after ">>" separates a plain dictionary from a stream, so the test is made for
    // nested dictionaries too.
    if (size - pos >= 6 && QByteArray::fromRawData(data + pos, 6) == "stream")
        return parseStreamBody(dict);
    return dict;
}

// Takes over the dictionary and starts at the word "stream". The declared Length is used if
// "endstream" follows it; otherwise the data is searched for that word. The stream is decoded
// before it is returned, and null is returned when no "endstream" closes it.
PDFObject *AITranslator::parseStreamBody(PDFObject_Dictionary *dictionary)
{
    QByteArray line;
    readLine(line);

    qint64 declared = -1;
    // Length may be direct or a reference; one that object() cannot resolve to an integer leaves
    // declared at -1, which leads to the search.
    if (const PDFObject *l = dictionary->value("Length")) {
        if (l->type == PDFInt) {
            declared = static_cast<const PDFObject_Int *>(l)->value;
        } else if (l->type == PDFReference) {
            const PDFObject *o = object(static_cast<const PDFObject_Reference *>(l)->objectNumber);
            if (o && o->type == PDFInt)
                declared = static_cast<const PDFObject_Int *>(o)->value;
        }
    }
    if (declared < 0)
        declared = -1;

    static const QByteArray endstream("endstream");
    qint64 length = -1;
    if (declared >= 0) {
        // So close to the end there is no room to look for the word, so the declared length stands
        // for now; the check after the copy still decides.
        if (pos + declared >= size - 9) {
            length = declared;
        } else {
            qint64 q = pos + declared;
            // Up to two line-end bytes may separate the data from "endstream". With pos 1000 and
            // Length 50, a CR LF at 1050 moves q to 1052, where the word has to start.
            for (int i = 0; i < 2 && q < size && (data[q] == '\r' || data[q] == '\n'); ++i)
                ++q;
            if (size - q >= 9 && QByteArray::fromRawData(data + q, 9) == endstream)
                length = declared;
        }
    }
    if (length < 0) {
        const QByteArray view = QByteArray::fromRawData(data, size);
        const qsizetype found = pos < size - 9 ? view.indexOf(endstream, pos) : -1;
        if (found >= 0 && found < size - 9) {
            qint64 end = found;
            // One line-end byte before the word is taken as the separator and not as data.
            if (end > pos && (data[end - 1] == '\r' || data[end - 1] == '\n'))
                --end;
            length = end - pos;
        } else {
            length = declared >= 0 ? declared : 0;
        }
    }

    auto *stream = new PDFObject_Stream(dictionary);
    // A length beyond the remaining bytes copies nothing and leaves pos in place, and the test for
    // "endstream" below then settles the result.
    if (length <= size - pos) {
        stream->data = QByteArray(data + pos, length);
        pos += length;
    }
    skipWhite();
    const qint64 start = pos;
    while (pos < size && !isWhite(static_cast<unsigned char>(data[pos])))
        ++pos;
    if (pos >= size || QByteArray::fromRawData(data + start, pos - start) != endstream) {
        delete stream;
        return nullptr;
    }
    // All streams draw on the one decodeContext, so the output allowance covers the import as a
    // whole and not each stream.
    pdfDecodeStreamFilters(stream, &decodeContext);
    return stream;
}

// Reads the value and passes over whatever stands before "endobj". Without an "endobj" the value
// is freed and nothing is stored.
bool AITranslator::parseIndirectObject(int number, int generation)
{
    Q_UNUSED(generation);
    PDFObject *o = parseObject();
    if (!o)
        return false;
    QByteArray line;
    for (;;) {
        // readLine would skip this white space itself, but lineStart must be the true start of the
        // line for the step over "endobj " to land correctly.
        skipWhite();
        const qint64 lineStart = pos;
        const bool more = readLine(line);
        if (line == "endobj")
            break;
        if (line.startsWith("endobj ")) {
            // The next object's header may follow on the same line.
            pos = lineStart + 7;
            break;
        }
        if (!more) {
            delete o;
            return false;
        }
    }
    // The contents are unpacked before the container is stored. An inner object may carry the
    // container's own number, and storeObject would then free the stream while its bytes are still
    // being read.
    if (o->type == PDFStream
        && static_cast<PDFObject_Stream *>(o)->dictionary->nameEquals("Type", "ObjStm"))
        parseObjectStream(static_cast<PDFObject_Stream *>(o));
    storeObject(number, o);
    return true;
}

// The bytes before First hold pairs of object number and offset, with offsets counted from First.
// With First 10, "11 0 12 24" puts object 11 at byte 10 and object 12 at byte 34. On failure the
// objects already stored remain.
bool AITranslator::parseObjectStream(PDFObject_Stream *stream)
{
    const PDFObject *firstEntry = stream->dictionary->value("First");
    if (!firstEntry || firstEntry->type != PDFInt)
        return false;
    const qint64 first = static_cast<const PDFObject_Int *>(firstEntry)->value;
    const QByteArray &bytes = stream->data;
    if (first < 0 || first > bytes.size())
        return false;
    QByteArray header = bytes.left(first);
    trimLineEnds(header);
    const QList<QByteArray> tokens = header.simplified().split(' ');
    if (header.simplified().isEmpty())
        return true;
    if (tokens.size() % 2 != 0)
        return false;

    // The nested translator only parses; its data points into the stream's own bytes, so the
    // stream must outlive it.
    AITranslator nested;
    nested.nestingDepth = nestingDepth;
    nested.quiet = quiet;
    nested.decodeContext = decodeContext;
    nested.data = bytes.constData();
    nested.size = bytes.size();
    bool ok = true;
    for (qsizetype i = 0; i + 1 < tokens.size(); i += 2) {
        const int32_t number = parseDecimal(tokens[i]);
        const qint64 offset = parseDecimal(tokens[i + 1]);
        // Offsets come from the file: they must land inside the data.
        if (offset < 0 || first + offset >= bytes.size()) {
            ok = false;
            break;
        }
        nested.pos = first + offset;
        PDFObject *o = nested.parseObject();
        // Many pairs may name one offset; what they copy counts as decoded
        // output, so a small stream cannot fan out into gigabytes.
        nested.decodeContext.remainingOutput -= nested.pos - (first + offset);
        if (nested.decodeContext.remainingOutput < 0)
            nested.decodeContext.outputCapHit = true;
        if (!o || nested.decodeContext.outputCapHit || nested.budget.exceeded()) {
            delete o;
            ok = false;
            break;
        }
        // Stored in the outer table, since nested goes away at the end of this function.
        storeObject(number, o);
    }
    // The reduced allowance and the flags go back to the outer context; otherwise each object
    // stream would start with the full allowance again.
    decodeContext.remainingOutput = nested.decodeContext.remainingOutput;
    decodeContext.outputCapHit = decodeContext.outputCapHit || nested.decodeContext.outputCapHit;
    decodeContext.alertedFilters = nested.decodeContext.alertedFilters;
    if (nested.budget.exceeded())
        budget.exceed(nested.budget.limit());
    return ok;
}

// Returns the entry only if it has the wanted type, following one reference. A reference that
// leads to another reference is not followed further. The result still belongs to the dictionary
// or the object table, so callers must not delete it.
PDFObject *AITranslator::lookupTyped(const PDFObject_Dictionary *dictionary, const QByteArray &key,
                                     PDFObjectType type)
{
    if (!dictionary || !dictionary->contains(key))
        return nullptr;
    PDFObject *v = dictionary->value(key);
    if (v && v->type == PDFReference) {
        const int32_t number = static_cast<PDFObject_Reference *>(v)->objectNumber;
        v = object(number);
        if (!v) {
            qDebug() << "PDF dict can't find reference" << number << "looking for" << key;
            return nullptr;
        }
    }
    return v && v->type == type ? v : nullptr;
}

// Looks at stored dictionaries only; nested ones and the dictionaries of streams are not searched.
PDFObject_Dictionary *AITranslator::findDictionaryByName(const QByteArray &key,
                                                         const QByteArray &value)
{
    // as_const keeps the loop from detaching a shared Qt container.
    for (PDFObject *o : std::as_const(objects)) {
        if (o && o->type == PDFDictionary) {
            auto *d = static_cast<PDFObject_Dictionary *>(o);
            if (d->nameEquals(key, value))
                return d;
        }
    }
    return nullptr;
}

PDFObject_Dictionary *AITranslator::findCatalog()
{
    if (PDFObject_Dictionary *d = findDictionaryByName("Type", "Catalog"))
        return d;
    // Without a dictionary marked as Catalog, object 1 stands in if it is a dictionary, whatever
    // its Type says. Callers must still expect null.
    PDFObject *one = object(1);
    return one && one->type == PDFDictionary ? static_cast<PDFObject_Dictionary *>(one) : nullptr;
}
