/*
 * Checks from structure alone that a JPEG, TIFF or BMP in memory reaches its own end. isWholeFile
 * reads the file and takes the type from its name, isWhole picks the walker for that type, and the
 * walker follows the format's lengths and offsets through a Bytes view. The Bytes getters check no
 * bounds themselves, so a range must have passed has() before it is read. The first problem ends
 * the walk through refuse(), whose false travels back up to the caller.
 */
#include "kiosk/foundation/ImageFileCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstring>

namespace ImageFileCheck {

namespace {

// Returns false so that a check can report and leave in one statement; a null fault drops the
// text.
bool refuse(QString *fault, const QString &why)
{
    if (fault)
        *fault = why;
    return false;
}

// The bytes of a file, read with bounds: every read past the end is a fault
// the caller has checked for before.
class Bytes
{
public:
    // Keeps a reference, not a copy, so the array must outlive this view.
    explicit Bytes(const QByteArray &bytes)
        : m_data(bytes)
        , m_size(bytes.size())
    { }

    qint64 size() const { return m_size; }
    // Subtracting length from the size, instead of adding it to pos, cannot overflow. With 10
    // bytes, has(8, 2) holds and has(9, 2) does not.
    bool has(qint64 pos, qint64 length) const
    {
        return pos >= 0 && length >= 0 && pos <= m_size - length;
    }
    quint8 at(qint64 pos) const { return quint8(m_data.at(pos)); }
    quint16 be16(qint64 pos) const { return quint16(at(pos) << 8 | at(pos + 1)); }
    quint16 le16(qint64 pos) const { return quint16(at(pos + 1) << 8 | at(pos)); }
    // The high half is widened before the shift; as a promoted signed int it could shift into the
    // sign bit. Bytes 78 56 34 12 give 0x12345678.
    quint32 le32(qint64 pos) const { return quint32(le16(pos + 2)) << 16 | le16(pos); }
    quint32 be32(qint64 pos) const { return quint32(be16(pos)) << 16 | be16(pos + 2); }
    // The position of the next 0xFF at or after pos, or size().
    qint64 nextFF(qint64 pos) const
    {
        // Without this, a pos beyond the end would become a huge unsigned length for memchr.
        if (pos >= m_size)
            return m_size;
        const void *found = std::memchr(m_data.constData() + pos, 0xFF, size_t(m_size - pos));
        return found ? static_cast<const char *>(found) - m_data.constData() : m_size;
    }

private:
    const QByteArray &m_data;
    qint64 m_size;
};

// ---------------------------------------------------------------- JPEG

bool isFrameMarker(quint8 marker)
{
    // C4, C8 and CC lie in the same range but mean Huffman tables, a reserved extension and
    // arithmetic-coding conditioning.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isRestartMarker(quint8 marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// Past the entropy-coded data of a scan: to the next 0xFF that begins a
// marker (not a stuffed zero, a restart marker or a fill byte).
qint64 endOfScanData(const Bytes &b, qint64 pos)
{
    for (;;) {
        pos = b.nextFF(pos);
        // No 0xFF left, or a lone one as the last byte: the caller then finds no marker and
        // reports the file as cut short.
        if (!b.has(pos, 2))
            return b.size();
        const quint8 next = b.at(pos + 1);
        // FF 00 stands for a data byte of 0xFF and a restart marker lies within the scan, so both
        // bytes are skipped. After FF FF only the first is, as the second may begin the marker:
        // for FF FF D9 the second FF is returned.
        if (next == 0x00 || isRestartMarker(next))
            pos += 2;
        else if (next == 0xFF)
            pos += 1;
        else
            return pos;
    }
}

bool jpegWhole(const Bytes &b, QString *fault)
{
    if (!b.has(0, 2) || b.at(0) != 0xFF || b.at(1) != 0xD8)
        return refuse(fault, QStringLiteral("is not a JPEG image"));
    const QString cutShort = QStringLiteral("is cut short (no end-of-image marker)");
    // Both flags must be set when the end marker comes, so a bare FF D8 FF D9 is refused.
    bool frame = false;
    bool scan = false;
    qint64 pos = 2;
    for (;;) {
        if (!b.has(pos, 1))
            return refuse(fault, cutShort);
        if (b.at(pos) != 0xFF)
            return refuse(fault, QStringLiteral("has no marker at byte %1").arg(pos));
        // Fill bytes of 0xFF may precede the marker code, so the code is the first other byte.
        while (b.has(pos, 1) && b.at(pos) == 0xFF)
            ++pos;
        if (!b.has(pos, 1))
            return refuse(fault, cutShort);
        const quint8 marker = b.at(pos++);
        // Bytes behind the end marker are not looked at.
        if (marker == 0xD9) {
            if (!frame || !scan)
                return refuse(fault, QStringLiteral("ends before its image data"));
            return true;
        }
        // These markers have no length field; reading one would take the bytes that follow for a
        // length.
        if (isRestartMarker(marker) || marker == 0x01)
            continue;
        // pos is already past the code, so pos - 2 names the 0xFF in front of it.
        if (marker == 0x00 || marker == 0xD8)
            return refuse(fault, QStringLiteral("has a broken marker at byte %1").arg(pos - 2));
        if (!b.has(pos, 2))
            return refuse(fault, cutShort);
        const qint64 length = b.be16(pos);
        // The length counts its own two bytes; a smaller one would leave pos inside the length
        // field.
        if (length < 2)
            return refuse(fault, QStringLiteral("has a broken segment at byte %1").arg(pos - 2));
        if (!b.has(pos, length))
            return refuse(fault, cutShort);
        // From pos, the length is at 0, precision at 2, height at 3, width at 5 and component
        // count at 7, hence the minimum of 8. Only the width must not be 0: JPEG allows a height
        // of 0 that a later DNL marker supplies.
        if (isFrameMarker(marker)) {
            // Precision, height, width, components.
            if (length < 8 || b.be16(pos + 5) == 0)
                return refuse(fault, QStringLiteral("has a frame header without a picture size"));
            frame = true;
        }
        pos += length;
        if (marker == 0xDA) {
            if (!frame)
                return refuse(fault, QStringLiteral("has image data before its frame header"));
            scan = true;
            // The length covers only the scan's header, so the end of the coded data has to be
            // searched for. The loop then goes on, since a progressive image has several scans.
            pos = endOfScanData(b, pos);
        }
    }
}

// ---------------------------------------------------------------- TIFF

constexpr quint16 ImageWidth = 256;
constexpr quint16 ImageLength = 257;
constexpr quint16 StripOffsets = 273;
constexpr quint16 StripByteCounts = 279;
constexpr quint16 TileOffsets = 324;
constexpr quint16 TileByteCounts = 325;
// Directories one file may chain; a scanner's TIFF has one or two.
constexpr int MostDirectories = 64;

// Bytes per value of a field type; 0 marks an unknown type, which directoryWhole skips.
int tiffTypeSize(quint16 type)
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1; // BYTE, ASCII, SBYTE, UNDEFINED
    case 3:
    case 8:
        return 2; // SHORT, SSHORT
    case 4:
    case 9:
    case 11:
    case 13:
        return 4; // LONG, SLONG, FLOAT, IFD
    case 5:
    case 10:
    case 12:
        return 8; // RATIONAL, SRATIONAL, DOUBLE
    default:
        return 0;
    }
}

// Reads numbers in the file's byte order and checks one directory at a time. The constructor reads
// byte 0, so the signature must have been checked before.
class Tiff
{
public:
    explicit Tiff(const Bytes &b)
        : m_b(b)
        , m_little(b.at(0) == 'I')
    { }

    quint16 u16(qint64 pos) const { return m_little ? m_b.le16(pos) : m_b.be16(pos); }
    quint32 u32(qint64 pos) const { return m_little ? m_b.le32(pos) : m_b.be32(pos); }

    // One field's values: where they are, how many, of which type.
    struct Field
    {
        quint16 type = 0;
        quint32 count = 0;
        // Stays -1 until the tag is met, which is how a missing list is recognised.
        qint64 at = -1;
    };
    // Any type but SHORT is read as a four-byte LONG, so callers check type and count first.
    quint32 value(const Field &field, quint32 index) const
    {
        return field.type == 3 ? u16(field.at + 2 * qint64(index))
                               : u32(field.at + 4 * qint64(index));
    }

    // *next is set only on success: the offset of the following directory, or 0 after the last.
    bool directoryWhole(qint64 ifd, qint64 *next, QString *fault) const;

private:
    bool dataWhole(const Field &offsets, const Field &counts, QString *fault) const;

    const Bytes &m_b;
    bool m_little;
};

bool Tiff::dataWhole(const Field &offsets, const Field &counts, QString *fault) const
{
    // Offsets and byte counts pair up by index, so the lists must be equally long.
    if (offsets.at < 0 || counts.at < 0 || offsets.count == 0 || offsets.count != counts.count)
        return refuse(fault, QStringLiteral("has no image data in its directory"));
    for (const Field *field : { &offsets, &counts })
        if (field->type != 3 && field->type != 4)
            return refuse(fault, QStringLiteral("has a broken directory"));
    // The lists themselves were bounds-checked by directoryWhole; here each piece is. An offset of
    // 8 with a count of 100 needs a file of at least 108 bytes.
    for (quint32 i = 0; i < offsets.count; ++i)
        if (!m_b.has(value(offsets, i), value(counts, i)))
            return refuse(fault,
                QStringLiteral("is cut short (its image data runs past the end of the file)"));
    return true;
}

bool Tiff::directoryWhole(qint64 ifd, qint64 *next, QString *fault) const
{
    const QString outside
        = QStringLiteral("is cut short (its directory lies past the end of the file)");
    // The file header fills the first 8 bytes, so a first offset of 0 is refused here too.
    if (ifd < 8 || !m_b.has(ifd, 2))
        return refuse(fault, outside);
    const qint64 entries = u16(ifd);
    if (entries == 0)
        return refuse(fault, QStringLiteral("has an empty directory"));
    // A directory is a 2-byte entry count, 12 bytes per entry and a 4-byte offset of the next one:
    // 126 bytes for 10 entries. Checking it at once covers the reads in the loop.
    if (!m_b.has(ifd + 2, 12 * entries + 4))
        return refuse(fault, outside);
    quint32 width = 0;
    quint32 length = 0;
    Field offsets, counts, tileOffsets, tileCounts;
    for (qint64 e = ifd + 2; e < ifd + 2 + 12 * entries; e += 12) {
        const quint16 tag = u16(e);
        // An entry is tag, type, count and a 4-byte slot at e + 8, which is taken as the place of
        // the values until their size is known.
        Field field { u16(e + 2), u32(e + 4), e + 8 };
        const int size = tiffTypeSize(field.type);
        if (size == 0)
            continue; // a type of a later TIFF version: not ours to read
        const qint64 bytes = qint64(size) * field.count;
        // Values over four bytes lie elsewhere and the slot holds their offset. Two SHORTs fit in
        // the slot; three take six bytes and do not.
        if (bytes > 4) {
            field.at = u32(e + 8);
            if (!m_b.has(field.at, bytes))
                return refuse(fault,
                    QStringLiteral(
                        "is cut short (the values of its tag %1 lie past the end of the file)")
                        .arg(tag));
        }
        // A size field of another type or without values counts as 0 and is refused after the
        // loop.
        const bool number = field.count >= 1 && (field.type == 3 || field.type == 4);
        switch (tag) {
        case ImageWidth:
            width = number ? value(field, 0) : 0;
            break;
        case ImageLength:
            length = number ? value(field, 0) : 0;
            break;
        case StripOffsets:
            offsets = field;
            break;
        case StripByteCounts:
            counts = field;
            break;
        case TileOffsets:
            tileOffsets = field;
            break;
        case TileByteCounts:
            tileCounts = field;
            break;
        default:
            break;
        }
    }
    if (width == 0 || length == 0)
        return refuse(fault, QStringLiteral("has no picture size in its directory"));
    // Tiles are used only when there are no strip offsets. With neither, the unset strip fields go
    // to dataWhole, which refuses them.
    const bool tiled = offsets.at < 0 && tileOffsets.at >= 0;
    if (!(tiled ? dataWhole(tileOffsets, tileCounts, fault) : dataWhole(offsets, counts, fault)))
        return false;
    *next = u32(ifd + 2 + 12 * entries);
    return true;
}

bool tiffWhole(const Bytes &b, QString *fault)
{
    // "II" is followed by 2A 00 and "MM" by 00 2A, both 42 in their own byte order.
    const bool little = b.has(0, 4) && b.at(0) == 'I' && b.at(1) == 'I' && b.le16(2) == 42;
    const bool big = b.has(0, 4) && b.at(0) == 'M' && b.at(1) == 'M' && b.be16(2) == 42;
    if (!little && !big)
        return refuse(fault, QStringLiteral("is not a TIFF image"));
    if (!b.has(4, 4))
        return refuse(fault, QStringLiteral("is cut short (its header is not whole)"));
    const Tiff tiff(b);
    qint64 ifd = tiff.u32(4);
    QSet<qint64> seen;
    do {
        // An offset met before means the chain runs in a circle; the limit also ends a long chain
        // without repeats, at its 65th directory.
        if (seen.contains(ifd) || seen.size() == MostDirectories)
            return refuse(fault, QStringLiteral("has directories that never end"));
        seen.insert(ifd);
        // ifd goes in by value, so the call can overwrite it with the next offset.
        if (!tiff.directoryWhole(ifd, &ifd, fault))
            return false;
    } while (ifd != 0);
    return true;
}

// ---------------------------------------------------------------- BMP

constexpr qint64 FileHeaderSize = 14;
constexpr qint64 CoreHeaderSize = 12;
constexpr qint64 InfoHeaderSize = 40;

bool bmpWhole(const Bytes &b, QString *fault)
{
    if (!b.has(0, 2) || b.at(0) != 'B' || b.at(1) != 'M')
        return refuse(fault, QStringLiteral("is not a BMP image"));
    const QString cutShort = QStringLiteral("is cut short (its header is not whole)");
    // These 18 bytes include the second header's length field, which tells its layout.
    if (!b.has(0, FileHeaderSize + 4))
        return refuse(fault, cutShort);
    const qint64 fileSize = b.le32(2);
    const qint64 pixels = b.le32(10);
    const qint64 header = b.le32(14);
    // Only a file shorter than its stated size fails here; extra bytes and a stated size of 0
    // pass.
    if (fileSize > b.size())
        return refuse(fault,
            QStringLiteral("is cut short (its header gives %1 bytes, the file has %2)")
                .arg(fileSize)
                .arg(b.size()));
    if (header != CoreHeaderSize && header < InfoHeaderSize)
        return refuse(fault, QStringLiteral("has a broken header"));
    // Covers the fixed positions read below, up to byte 25 for the short header and 37 for the
    // long one.
    if (!b.has(FileHeaderSize, header))
        return refuse(fault, cutShort);
    qint64 width, height, planes, bitsPerPixel, compression = 0, imageSize = 0;
    if (header == CoreHeaderSize) {
        width = b.le16(18);
        height = b.le16(20);
        planes = b.le16(22);
        bitsPerPixel = b.le16(24);
    } else {
        // Both are signed in this layout; a negative height means rows stored from the top down
        // and is accepted.
        width = qint32(b.le32(18));
        height = qint32(b.le32(22));
        planes = b.le16(26);
        bitsPerPixel = b.le16(28);
        compression = b.le32(30);
        imageSize = b.le32(34);
    }
    if (width <= 0 || height == 0 || planes != 1 || bitsPerPixel == 0 || bitsPerPixel > 32)
        return refuse(fault, QStringLiteral("has a broken header"));
    // Uncompressed rows (also with bit-field masks) are padded to four
    // bytes; compressed pixels give their size in the header.
    const bool rows = compression == 0 || compression == 3 || compression == 6;
    // Keeps the header's size for compressed pixels and is overwritten for rows. Three pixels of
    // 24 bits are 72 bits, (72 + 31) / 32 * 4 = 12 bytes a row, so a height of -2 needs 24.
    qint64 needed = imageSize;
    // A size past any file's (the header's numbers are the file's own) is
    // cut short as well, never multiplied past the range of the type.
    const bool beyondAnyFile
        = rows && __builtin_mul_overflow((width * bitsPerPixel + 31) / 32 * 4, qAbs(height), &needed);
    // After an overflow needed holds a wrapped product that may be 0, so that case is left to the
    // next check.
    if (needed == 0 && !beyondAnyFile)
        return refuse(fault, QStringLiteral("has a broken header"));
    // Pixels cannot begin inside the headers: with a 40-byte header the lowest offset is 54.
    if (beyondAnyFile || pixels < FileHeaderSize + header || !b.has(pixels, needed))
        return refuse(
            fault, QStringLiteral("is cut short (its pixels run past the end of the file)"));
    return true;
}

} // namespace

// Only the part after the last dot counts, in any letter case: "a.b.TIF" is Tiff, a name without a
// suffix Unknown.
Type typeOfName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return Type::Jpeg;
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return Type::Tiff;
    if (suffix == QLatin1String("bmp"))
        return Type::Bmp;
    return Type::Unknown;
}

bool isWhole(const QByteArray &bytes, Type type, QString *fault)
{
    if (bytes.isEmpty())
        return refuse(fault, QStringLiteral("is empty"));
    const Bytes b(bytes);
    switch (type) {
    case Type::Jpeg:
        return jpegWhole(b, fault);
    case Type::Tiff:
        return tiffWhole(b, fault);
    case Type::Bmp:
        return bmpWhole(b, fault);
    // Listed instead of a default label, so that a compiler can warn about a new Type without a
    // case.
    case Type::Unknown:
        break;
    }
    return refuse(fault, QStringLiteral("is of no image type the kiosk knows"));
}

bool isWholeFile(const QString &fileName, QString *fault)
{
    QFile file(fileName);
    // Asked before opening, so that a missing file is told apart from an unreadable one.
    if (!file.exists())
        return refuse(fault, QStringLiteral("is missing"));
    if (!file.open(QIODevice::ReadOnly))
        return refuse(fault, QStringLiteral("cannot be read: ") + file.errorString());
    // The temporary array lives until isWhole returns, as the reference in Bytes requires.
    return isWhole(file.readAll(), typeOfName(fileName), fault);
}

} // namespace ImageFileCheck
