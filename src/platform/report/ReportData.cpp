#include "platform/report/ReportData.h"
#include "db/RowReader.h"
#include "platform/core/Format.h"

#include <QDateTime>
#include <QAnyStringView>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>

namespace report {

namespace {

// A number from a number or from numeric text; nothing otherwise.
bool toDouble(const QVariant &v, double &out)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong: out = v.toDouble(); return std::isfinite(out);
    default: {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return false;
        bool ok = false;
        out = t.toDouble(&ok);
        return ok && std::isfinite(out);
    }
    }
}

// A number field's value: stored text read as every reader reads a stored number (storedNumber,
// its leading number), nothing where it has none; else as toDouble.
bool storedDouble(const QVariant &v, double &out)
{
    if (v.typeId() != QMetaType::QString)
        return toDouble(v, out);
    if (storedNumberText(v.toString()).isEmpty())
        return false;
    out = storedNumber(v);
    return std::isfinite(out);
}

QDateTime toDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString t = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid()) {
        // "yyyy-MM-dd hh:mm:ss" as SQLite writes it, or a bare ISO date.
        dt = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
            if (d.isValid())
                dt = d.startOfDay();
        }
    }
    return dt;
}

QString plainDecimal(double d)
{
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

} // namespace

QVariant convertValue(const QVariant &v, FieldType type)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (type) {
    case FieldType::Long: {
        double d = 0;
        if (!storedDouble(v, d) || std::fabs(d) > 2147483647.0)
            return {};
        return QVariant(qint32(std::llround(d))); // half away from zero
    }
    case FieldType::Number: {
        double d = 0;
        return storedDouble(v, d) ? QVariant(d) : QVariant();
    }
    case FieldType::Boolean: {
        double d = 0;
        if (toDouble(v, d))
            return QVariant(d != 0);
        const QString t = v.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("yes"))
            return QVariant(true);
        if (t == QLatin1String("false") || t == QLatin1String("no"))
            return QVariant(false);
        return {};
    }
    case FieldType::Date: {
        // A stored ISO date as it stands, without a time of day to place in a time zone.
        if (v.typeId() == QMetaType::QString) {
            const QString &t = *static_cast<const QString *>(v.constData());
            if (t.size() == 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-')) {
                const QDate d = QDate::fromString(t, Qt::ISODate);
                if (d.isValid())
                    return QVariant(d);
            }
        }
        const QDateTime dt = toDateTime(v);
        return dt.isValid() ? QVariant(dt.date()) : QVariant();
    }
    case FieldType::DateTime: {
        const QDateTime dt = toDateTime(v);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::String:
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QVariant(plainDecimal(v.toDouble()));
        // A server's timestamp as the text a stored date and time is everywhere.
        if (v.typeId() == QMetaType::QDateTime)
            return QVariant(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return QVariant(v.toString());
    case FieldType::Blob: return QVariant(v.toByteArray());
    }
    return {};
}

// ---------------------------------------------------------------- row store

namespace {

constexpr quint64 kMix = 0x9E3779B97F4A7C15ull;

// A value's tag: 32 bits of its hash mixed with its type, which place it in its column's
// table. The typed tags agree with the tags of the same values held in a QVariant. A text
// read as the database's UTF-8 is tagged by those bytes (kind kUtf8), so that one the column
// holds already is found without making a string of it; the same text tagged from a string
// may take a second place in the column, which costs a little room and nothing else.
constexpr int kUtf8 = -1;

quint32 tagOf(int kind, size_t h)
{
    return quint32(((quint64(kind) * kMix) ^ quint64(h)) * kMix >> 32);
}

quint32 longTag(qint32 i)
{
    return tagOf(QMetaType::Int, qHash(i));
}

quint32 numberTag(double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    return tagOf(QMetaType::Double, qHash(bits));
}

// False for kinds a column does not try to share (a date-time with its zone, or a picture),
// which then take a place of their own.
bool tagOf(const QVariant &v, quint32 &tag)
{
    const int type = v.typeId();
    if (v.isNull()) {
        tag = tagOf(type, 0);
        return true;
    }
    const void *d = v.constData();
    switch (type) {
    case QMetaType::Int: tag = longTag(*static_cast<const int *>(d)); return true;
    case QMetaType::UInt: tag = tagOf(type, qHash(*static_cast<const uint *>(d))); return true;
    case QMetaType::LongLong: tag = tagOf(type, qHash(*static_cast<const qlonglong *>(d))); return true;
    case QMetaType::ULongLong: tag = tagOf(type, qHash(*static_cast<const qulonglong *>(d))); return true;
    case QMetaType::Bool: tag = tagOf(type, qHash(*static_cast<const bool *>(d))); return true;
    case QMetaType::Double: tag = numberTag(*static_cast<const double *>(d)); return true;
    case QMetaType::QDate: tag = tagOf(type, qHash(static_cast<const QDate *>(d)->toJulianDay())); return true;
    case QMetaType::QString: tag = tagOf(type, qHash(*static_cast<const QString *>(d))); return true;
    default: return false; // pictures too: seldom the same but on the row before
    }
}

bool sameText(const QString &s, const QString &t)
{
    return s.isNull() == t.isNull() && s == t;
}

// Exactly the same value: same type, same null-ness, same bits (a number) or characters.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    if (a.isNull())
        return true;
    const void *x = a.constData();
    const void *y = b.constData();
    switch (a.typeId()) {
    case QMetaType::Int: return *static_cast<const int *>(x) == *static_cast<const int *>(y);
    case QMetaType::UInt: return *static_cast<const uint *>(x) == *static_cast<const uint *>(y);
    case QMetaType::LongLong: return *static_cast<const qlonglong *>(x) == *static_cast<const qlonglong *>(y);
    case QMetaType::ULongLong: return *static_cast<const qulonglong *>(x) == *static_cast<const qulonglong *>(y);
    case QMetaType::Bool: return *static_cast<const bool *>(x) == *static_cast<const bool *>(y);
    case QMetaType::Double: return std::memcmp(x, y, sizeof(double)) == 0;
    case QMetaType::QDate: return *static_cast<const QDate *>(x) == *static_cast<const QDate *>(y);
    case QMetaType::QString: return sameText(*static_cast<const QString *>(x), *static_cast<const QString *>(y));
    default: return false;
    }
}

bool isType(const QVariant &v, int type)
{
    return !v.isNull() && v.typeId() == type;
}

template <class Word> Word load(const char *at)
{
    Word w;
    std::memcpy(&w, at, sizeof w);
    return w;
}

// Two runs of n bytes. The texts of a report are short and mostly the same length as the row
// before's ("Item 00017", "Item 00018"): compared a word at a time, the last word overlapping,
// rather than a byte at a time (whose varying end the branch predictor misses) or through a
// call.
bool sameBytes(const char *a, const char *b, size_t n)
{
    if (n > 64)
        return std::memcmp(a, b, n) == 0;
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (load<quint64>(a + i) != load<quint64>(b + i))
                return false;
        return load<quint64>(a + n - 8) == load<quint64>(b + n - 8);
    }
    if (n >= 4)
        return load<quint32>(a) == load<quint32>(b) && load<quint32>(a + n - 4) == load<quint32>(b + n - 4);
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

} // namespace

// One field of every row: its distinct values, and per row the number of its value, stored
// in as few bytes as the count of values needs, in blocks (growing never copies all rows).
//
// A text or bytes read from the database is kept as its bytes, and its value object is made
// the first time it is asked for: a long report shows few of its rows, and lays most of them
// out without looking at their texts (a tag a page, or a listing cut where its lines end).
class RowStore::Column {
public:
    Column()
    {
        m_values.emplace_back(); // 0: null
        m_raw.emplace_back();
    }
    Column(Column &&) = default;
    Column(const Column &) = delete;
    Column &operator=(Column &&) = default;
    Column &operator=(const Column &) = delete;

    quint32 code(int row) const
    {
        const quint8 *b = m_blocks[size_t(row) >> kShift].data();
        const size_t i = size_t(row) & kMask;
        switch (m_width) {
        case 1: return b[i];
        case 2: {
            quint16 v;
            std::memcpy(&v, b + 2 * i, 2);
            return v;
        }
        default: {
            quint32 v;
            std::memcpy(&v, b + 4 * i, 4);
            return v;
        }
        }
    }

    const QVariant &value(quint32 code) const
    {
        Raw &raw = m_raw[code];
        if (raw.kind != Raw::None) {
            if (code >= m_values.size())
                m_values.resize(m_raw.size());
            // As the value would have been made from the bytes as read (null stays null).
            m_values[code] = raw.kind == Raw::Text ? QVariant(QString::fromUtf8(QByteArrayView(raw.data, raw.size)))
                                                   : QVariant(QByteArray(raw.data, raw.size));
            raw.kind = Raw::None;
        }
        return m_values[code];
    }

    quint32 intern(const QVariant &v)
    {
        if (!v.isValid())
            return 0;
        quint32 tag = 0;
        if (!tagOf(v, tag))
            return add(v);
        return lookUp(tag, [&](quint32 known) { return sameValue(value(known), v); }, [&] { return add(v); });
    }

    // A text as the database's UTF-8, kept as its bytes.
    quint32 internUtf8(QByteArrayView utf8)
    {
        if (m_unshared)
            return addRaw(Raw::Text, utf8);
        return lookUp(
            tagOf(kUtf8, qHash(utf8)),
            [&](quint32 known) {
                const Raw &raw = m_raw[known];
                if (raw.kind == Raw::Text)
                    return qsizetype(raw.size) == utf8.size()
                           && sameBytes(raw.data, utf8.data(), size_t(raw.size));
                if (raw.kind == Raw::Bytes)
                    return false;
                const QVariant &v = m_values[known];
                if (!isType(v, QMetaType::QString))
                    return false;
                const QString &k = *static_cast<const QString *>(v.constData());
                return !k.isNull() && QAnyStringView::equal(k, QUtf8StringView(utf8.data(), utf8.size()));
            },
            [&] { return addRaw(Raw::Text, utf8); });
    }

    // Stored bytes (a picture): seldom the same but on the row before, so never looked up.
    quint32 addBytes(QByteArrayView bytes) { return addRaw(Raw::Bytes, bytes); }

    // The text of that code while it is kept as the database's UTF-8; false otherwise.
    bool keptText(quint32 code, QByteArrayView &utf8) const
    {
        const Raw &raw = m_raw[code];
        if (raw.kind != Raw::Text)
            return false;
        utf8 = QByteArrayView(raw.data, raw.size);
        return true;
    }

    // Whether the value of that code is still kept as exactly these bytes.
    bool keptAs(quint32 code, QByteArrayView bytes) const
    {
        const Raw &raw = m_raw[code];
        if (raw.kind == Raw::None || qsizetype(raw.size) != bytes.size())
            return false;
        return sameBytes(raw.data, bytes.data(), size_t(raw.size));
    }

    quint32 internLong(qint32 i)
    {
        if (m_unshared)
            return add(i);
        return lookUp(
            longTag(i),
            [&](quint32 known) {
                if (m_raw[known].kind != Raw::None)
                    return false;
                const QVariant &v = m_values[known];
                return isType(v, QMetaType::Int) && *static_cast<const int *>(v.constData()) == i;
            },
            [&] { return add(i); });
    }

    quint32 internNumber(double d)
    {
        if (m_unshared)
            return add(d);
        return lookUp(
            numberTag(d),
            [&](quint32 known) {
                if (m_raw[known].kind != Raw::None)
                    return false;
                const QVariant &v = m_values[known];
                return isType(v, QMetaType::Double) && std::memcmp(v.constData(), &d, sizeof d) == 0;
            },
            [&] { return add(d); });
    }

    void append(quint32 code)
    {
        if (code > m_limit || m_room == 0) [[unlikely]] {
            if (code > m_limit)
                widen(code > 0xffffu ? 4 : 2);
            if (m_room == 0)
                makeRoom();
        }
        if constexpr (std::endian::native == std::endian::little) {
            // All four bytes: the ones above the code's width are zero (the code fits it) and
            // land in the block's spare bytes or where the next codes go.
            std::memcpy(m_at, &code, 4);
        } else {
            switch (m_width) {
            case 1: *m_at = quint8(code); break;
            case 2: {
                const quint16 v = quint16(code);
                std::memcpy(m_at, &v, 2);
                break;
            }
            default: std::memcpy(m_at, &code, 4); break;
            }
        }
        m_at += m_width;
        --m_room;
        ++m_count;
    }

    void finish()
    {
        m_room = 0;
        std::vector<Slot>().swap(m_slots);
        m_used = 0;
        if (!m_blocks.empty()) {
            m_blocks.back().resize((size_t(m_count - 1) & kMask) * size_t(m_width) + size_t(m_width));
            m_blocks.back().shrink_to_fit();
        }
    }

private:
    static constexpr int kShift = 14; // rows per block: 16,384
    static constexpr size_t kMask = (size_t(1) << kShift) - 1;
    static constexpr size_t kChunk = 64 * 1024;
    // While building, a block has room for three bytes more than its codes, so that a code is
    // always written as four bytes, whatever the column's width.
    static constexpr size_t kSpare = 3;

    size_t held(const std::vector<quint8> &block) const { return (block.size() - kSpare) / size_t(m_width); }

    // A value kept as its bytes in the column's chunks until it is asked for.
    struct Raw {
        enum Kind : quint8 { None, Text, Bytes };
        const char *data = nullptr;
        quint32 size = 0; // neither engine holds a value of 4 GB or more
        Kind kind = None;
    };

    // While building: the values by their tag, open addressing (code 0: a free slot).
    struct Slot {
        quint32 code = 0;
        quint32 tag = 0;
    };

    // A value made in its place from what a QVariant is made of.
    template <class V> quint32 add(const V &v)
    {
        if (m_values.size() < m_raw.size())
            m_values.resize(m_raw.size());
        m_values.emplace_back(v);
        m_raw.emplace_back();
        return quint32(m_raw.size() - 1);
    }

    quint32 addRaw(Raw::Kind kind, QByteArrayView bytes)
    {
        Raw &raw = m_raw.emplace_back();
        raw.kind = kind;
        raw.size = quint32(bytes.size());
        raw.data = bytes.isNull() ? nullptr : keep(bytes);
        return quint32(m_raw.size() - 1);
    }

    // The bytes copied into the chunks, which never move.
    const char *keep(QByteArrayView bytes)
    {
        const size_t n = size_t(bytes.size());
        if (n == 0)
            return "";
        if (n > m_left) {
            const size_t size = std::max(kChunk, n);
            m_chunks.push_back(std::make_unique_for_overwrite<char[]>(size));
            m_next = m_chunks.back().get();
            m_left = size;
        }
        char *at = m_next;
        if (n)
            std::memcpy(at, bytes.data(), n);
        m_next += n;
        m_left -= n;
        return at;
    }

    size_t slotOf(quint32 tag) const { return m_bits ? size_t(tag >> (32 - m_bits)) : 0; }

    template <class Matches, class Make> quint32 lookUp(quint32 tag, const Matches &matches, const Make &make)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            rehash(std::max<size_t>(64, m_slots.size() * 2));
        const size_t mask = m_slots.size() - 1;
        // A column of values read from the database that hardly ever come again (names,
        // numbers of their own) stops looking them up: that would cost more than the room it
        // saves.
        if (++m_lookUps == 1024 && m_used > 1024 - 64)
            m_unshared = true;
        for (size_t i = slotOf(tag);; i = (i + 1) & mask) {
            Slot &s = m_slots[i];
            if (s.code == 0) {
                s = {make(), tag};
                ++m_used;
                return s.code;
            }
            if (s.tag == tag && matches(s.code))
                return s.code;
        }
    }

    void rehash(size_t size)
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(size, Slot{});
        m_bits = 0;
        while ((size_t(1) << m_bits) < size)
            ++m_bits;
        const size_t mask = size - 1;
        for (const Slot &s : old) {
            if (s.code == 0)
                continue;
            size_t i = slotOf(s.tag);
            while (m_slots[i].code)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }

    // Where the next row's code goes, and how many more its block holds.
    void makeRoom()
    {
        const size_t block = size_t(m_count) >> kShift;
        const size_t i = size_t(m_count) & kMask;
        if (block == m_blocks.size())
            m_blocks.emplace_back();
        std::vector<quint8> &b = m_blocks[block];
        if (b.empty() || i + 1 > held(b)) // the first block grows; later ones start whole
            b.resize(std::min<size_t>(kMask + 1, std::max<size_t>(64, block ? kMask + 1 : 2 * i)) * size_t(m_width) + kSpare);
        m_at = b.data() + i * size_t(m_width);
        m_room = held(b) - i;
    }

    void widen(int width)
    {
        for (std::vector<quint8> &b : m_blocks) {
            const size_t n = held(b);
            std::vector<quint8> wide(n * size_t(width) + kSpare);
            for (size_t i = 0; i < n; ++i) {
                quint32 c = 0;
                if (m_width == 1) {
                    c = b[i];
                } else {
                    quint16 v;
                    std::memcpy(&v, b.data() + 2 * i, 2);
                    c = v;
                }
                if (width == 2) {
                    const quint16 v = quint16(c);
                    std::memcpy(wide.data() + 2 * i, &v, 2);
                } else {
                    std::memcpy(wide.data() + 4 * i, &c, 4);
                }
            }
            b = std::move(wide);
        }
        m_width = width;
        m_limit = width == 2 ? 0xffffu : 0xffffffffu;
        m_room = 0; // the blocks moved
    }

    // By code. The values in a deque, so that growing moves none of them (value() hands out
    // references); a value kept as bytes is made into its value object when first asked for,
    // and its place in the deque only then: a code whose raw kind is None has one.
    mutable std::deque<QVariant> m_values;
    mutable std::vector<Raw> m_raw;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    char *m_next = nullptr;
    size_t m_left = 0;
    std::vector<std::vector<quint8>> m_blocks;
    int m_width = 1; // bytes per code
    quint32 m_limit = 0xffu; // the largest code that width holds
    int m_count = 0;
    quint8 *m_at = nullptr; // where the next code goes
    size_t m_room = 0;      // codes its block still holds
    std::vector<Slot> m_slots;
    size_t m_used = 0;
    int m_bits = 0;
    size_t m_lookUps = 0;
    bool m_unshared = false; // values read from the database are no longer looked up
};

RowStore::RowStore(std::vector<FieldDef> fields, QStringList names)
    : columnNames(std::move(names)), m_fields(std::move(fields))
{
    m_columns.resize(m_fields.size());
    m_pending.assign(m_fields.size(), 0);
    m_last.assign(m_fields.size(), 0);
}

RowStore::RowStore(const DataTable &table) : RowStore(table.fields, table.columnNames)
{
    for (const std::vector<QVariant> &row : table.rows) {
        for (size_t f = 0; f < m_fields.size() && f < row.size(); ++f)
            set(int(f), row[f]);
        addRow();
    }
    finish();
}

RowStore::~RowStore() = default;
RowStore::RowStore(RowStore &&) noexcept = default;
RowStore &RowStore::operator=(RowStore &&) noexcept = default;

const QVariant &RowStore::value(int row, int field) const
{
    const Column &c = m_columns[size_t(field)];
    return c.value(c.code(row));
}

bool RowStore::keptText(int row, int field, QByteArrayView &utf8) const
{
    const Column &c = m_columns[size_t(field)];
    return c.keptText(c.code(row), utf8);
}

quint32 RowStore::code(int row, int field) const
{
    return m_columns[size_t(field)].code(row);
}

DataTable RowStore::toTable() const
{
    DataTable t;
    t.fields = m_fields;
    t.columnNames = columnNames;
    t.rows.reserve(size_t(m_rowCount));
    for (int r = 0; r < m_rowCount; ++r) {
        std::vector<QVariant> row;
        row.reserve(m_fields.size());
        for (size_t f = 0; f < m_fields.size(); ++f)
            row.push_back(value(r, int(f)));
        t.rows.push_back(std::move(row));
    }
    return t;
}

void RowStore::set(int field, const QVariant &value)
{
    m_pending[size_t(field)] = m_columns[size_t(field)].intern(value);
}

void RowStore::setUtf8(int field, QByteArrayView text)
{
    m_pending[size_t(field)] = m_columns[size_t(field)].internUtf8(text);
}

void RowStore::setBytes(int field, QByteArrayView bytes)
{
    m_pending[size_t(field)] = m_columns[size_t(field)].addBytes(bytes);
}

bool RowStore::repeatIfSame(int field, QByteArrayView bytes)
{
    const quint32 last = m_last[size_t(field)];
    if (m_rowCount == 0 || !m_columns[size_t(field)].keptAs(last, bytes))
        return false;
    m_pending[size_t(field)] = last;
    return true;
}

void RowStore::setLong(int field, qint32 value)
{
    m_pending[size_t(field)] = m_columns[size_t(field)].internLong(value);
}

void RowStore::setNumber(int field, double value)
{
    m_pending[size_t(field)] = m_columns[size_t(field)].internNumber(value);
}

void RowStore::repeat(int field)
{
    m_pending[size_t(field)] = m_last[size_t(field)];
}

void RowStore::addRow()
{
    Column *columns = m_columns.data();
    const quint32 *codes = m_pending.data();
    for (size_t f = 0, n = m_columns.size(); f < n; ++f)
        columns[f].append(codes[f]);
    m_last.swap(m_pending);
    std::fill(m_pending.begin(), m_pending.end(), 0u);
    ++m_rowCount;
}

void RowStore::finish()
{
    for (Column &c : m_columns)
        c.finish();
}

// ---------------------------------------------------------------- reading

RowStore readRows(const std::vector<FieldDef> &fields, QSqlQuery &query)
{
    const QSqlRecord rec = query.record();
    QStringList names;
    for (int c = 0; c < rec.count(); ++c)
        names << rec.fieldName(c);
    RowStore store(fields, names);
    const int cols = std::min(int(fields.size()), rec.count());
    // Joined rows repeat their header's values: a value the row before held too is taken over
    // as it was converted rather than converted and looked up again.
    std::vector<QVariant> raw(static_cast<size_t>(cols));
    while (query.next()) {
        for (int c = 0; c < cols; ++c) {
            QVariant v = query.value(c);
            QVariant &before = raw[size_t(c)];
            if (store.rowCount() > 0 && v.typeId() == before.typeId() && v.isNull() == before.isNull() && v == before) {
                store.repeat(c);
                continue;
            }
            store.set(c, convertValue(v, fields[size_t(c)].type));
            before = std::move(v);
        }
        store.addRow();
    }
    query.finish();
    store.finish();
    return store;
}

RowStore readRows(const std::vector<FieldDef> &fields, db::RowReader &rows)
{
    using Type = db::RowReader::Type;
    QStringList names;
    for (int c = 0; c < rows.columnCount(); ++c)
        names << rows.columnName(c);
    RowStore store(fields, names);
    const int cols = std::min(int(fields.size()), rows.columnCount());
    // The cell of the row before, as stored, so that a repeated one is neither converted nor
    // looked up again.
    struct Last {
        Type type = Type::Null;
        qint64 integer = 0;
        quint64 realBits = 0;
        QByteArray bytes;
    };
    std::vector<Last> last(static_cast<size_t>(cols));
    std::vector<FieldType> types(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c)
        types[size_t(c)] = fields[size_t(c)].type;
    bool first = true;
    while (rows.next()) {
        for (int c = 0; c < cols; ++c) {
            Last &l = last[size_t(c)];
            const FieldType type = types[size_t(c)];
            const Type t = rows.type(c); // before any other look at the cell, which may convert it
            const bool sameType = !first && l.type == t;
            switch (t) {
            case Type::Null: break; // a new row's fields start null
            case Type::Integer: {
                const qint64 i = rows.integer(c);
                if (sameType && l.integer == i) {
                    store.repeat(c);
                    break;
                }
                if (type == FieldType::Long || type == FieldType::Number) {
                    const double d = double(i);
                    if (type == FieldType::Number)
                        store.setNumber(c, d);
                    else if (std::fabs(d) <= 2147483647.0)
                        store.setLong(c, qint32(i));
                } else {
                    store.set(c, convertValue(QVariant(i), type));
                }
                l.integer = i;
                break;
            }
            case Type::Real: {
                const double d = rows.real(c);
                quint64 bits;
                std::memcpy(&bits, &d, sizeof bits);
                if (sameType && l.realBits == bits) {
                    store.repeat(c);
                    break;
                }
                if (type == FieldType::Number) {
                    if (std::isfinite(d))
                        store.setNumber(c, d);
                } else {
                    store.set(c, convertValue(QVariant(d), type));
                }
                l.realBits = bits;
                break;
            }
            case Type::Text: {
                const QByteArrayView utf8 = rows.utf8(c);
                if (type == FieldType::String) {
                    // The row before's text is kept as its bytes: compared there.
                    if (!(sameType && store.repeatIfSame(c, utf8)))
                        store.setUtf8(c, utf8);
                    break;
                }
                if (sameType && QByteArrayView(l.bytes) == utf8) {
                    store.repeat(c);
                    break;
                }
                store.set(c, convertValue(QVariant(QString::fromUtf8(utf8)), type));
                l.bytes.resize(utf8.size()); // keeps its room from row to row
                if (!utf8.isEmpty())
                    std::memcpy(l.bytes.data(), utf8.data(), size_t(utf8.size()));
                break;
            }
            case Type::Blob: {
                const QByteArrayView bytes = rows.bytes(c);
                if (type == FieldType::Blob) {
                    if (!(sameType && store.repeatIfSame(c, bytes)))
                        store.setBytes(c, bytes);
                    break;
                }
                if (sameType && QByteArrayView(l.bytes) == bytes) {
                    store.repeat(c);
                    break;
                }
                store.set(c, convertValue(QVariant(bytes.toByteArray()), type));
                l.bytes.resize(bytes.size()); // keeps its room from row to row
                if (!bytes.isEmpty())
                    std::memcpy(l.bytes.data(), bytes.data(), size_t(bytes.size()));
                break;
            }
            }
            l.type = t;
        }
        store.addRow();
        first = false;
    }
    store.finish();
    return store;
}

DataTable bind(const std::vector<FieldDef> &fields, QSqlQuery &query)
{
    return readRows(fields, query).toTable();
}

} // namespace report
