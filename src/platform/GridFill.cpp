#include "platform/Grid.h"
#include "platform/FormKit.h"
#include "platform/GridModel.h"
#include "platform/core/Format.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

void fillGrid(Grid *grid, const QList<GridColumn> &columns, QList<GridRow> rows, GridFit fit)
{
    GridFill fill(grid, columns, fit);
    fill.reserve(rows.size());
    for (GridRow &row : rows)
        fill.add(std::move(row));
    fill.finish();
}

// The rows of the grid's last fill, held aside until finish() (their texts stay in the held
// arena, which the grid takes over again), and the rows read again in their place.
struct GridFill::Held {
    std::vector<GridRowData> rows;
    std::vector<char> gone; // taken, or replaced by a row read again
    GridArena arena;
    QHash<qint64, qsizetype> byKey; // made on the first row not found in order
    size_t original = 0;            // the rows of the last fill; the rows read again follow
    size_t next = 0;                // the row after the last one taken in order

    void index()
    {
        if (!byKey.isEmpty() || rows.empty())
            return;
        byKey.reserve(qsizetype(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i)
            if (!gone[i])
                byKey.insert(rows[i].key, qsizetype(i));
    }
};

GridFill::GridFill(Grid *grid, const QList<GridColumn> &columns, GridFit fit, Hold hold)
    : m_grid(grid), m_model(grid->m_model), m_columns(columns), m_fit(fit)
{
    if (hold == Hold::CurrentRows) {
        m_model->flush();
        m_held = std::make_unique<Held>();
        const size_t fixed = size_t(std::min<int>(m_model->fixedRows, int(m_model->rows.size())));
        m_held->rows.reserve(m_model->rows.size() - fixed);
        for (size_t r = fixed; r < m_model->rows.size(); ++r)
            if (!m_model->rows[r].isTotal())
                m_held->rows.push_back(std::move(m_model->rows[r]));
        m_held->gone.assign(m_held->rows.size(), 0);
        m_held->original = m_held->rows.size();
        m_held->arena = std::move(m_model->arena);
    }
    const int n = int(columns.size());
    grid->setRows(0);
    grid->setCols(n);
    grid->setFixedRows(1);
    GridRow header;
    header.cells.reserve(n);
    for (const GridColumn &c : columns)
        header.cells << c.caption;
    grid->beginBulk();
    grid->addRow(std::move(header));
}

GridFill::~GridFill()
{
    if (!m_open)
        return;
    m_grid->endBulk();
    m_grid->setRows(0);
}

void GridFill::reserve(qsizetype rows)
{
    m_grid->reserveRows(int(m_grid->fixedRows() + rows));
}

void GridFill::add(GridRow &&row)
{
    m_grid->addRow(std::move(row));
}

void GridFill::add(const GridRowText &text, qint64 key)
{
    m_model->appendRow(text, key);
}

void GridFill::add(const GridRowText &text, GridRow &&looks)
{
    m_model->appendRow(text, looks);
}

bool GridFill::addKept(qint64 key)
{
    if (!m_held)
        return false;
    Held &h = *m_held;
    // Mostly the rows come back in the order they were held.
    while (h.next < h.original && h.gone[h.next])
        ++h.next;
    qsizetype at = -1;
    if (h.next < h.original && h.rows[h.next].key == key) {
        at = qsizetype(h.next);
    } else {
        h.index();
        at = h.byKey.value(key, -1);
    }
    if (at < 0 || h.gone[size_t(at)])
        return false;
    m_model->rows.push_back(std::move(h.rows[size_t(at)]));
    h.gone[size_t(at)] = 1;
    if (size_t(at) < h.original)
        h.next = size_t(at) + 1;
    return true;
}

void GridFill::hold(const GridRowText &text, qint64 key)
{
    if (!m_held)
        return;
    Held &h = *m_held;
    h.index();
    if (const qsizetype old = h.byKey.value(key, -1); old >= 0)
        h.gone[size_t(old)] = 1;
    GridRowData &r = h.rows.emplace_back();
    r.cells = GridCells::pack(text, m_model->arena, int(m_columns.size()));
    r.key = key;
    h.gone.push_back(0);
    h.byKey.insert(key, qsizetype(h.rows.size() - 1));
}

void GridFill::finish()
{
    if (!m_open)
        return;
    m_open = false;
    if (m_held) {
        // The rows put back point into the held texts.
        m_model->arena.adopt(std::move(m_held->arena));
        m_held.reset();
    }
    m_grid->endBulk();
    const int n = int(m_columns.size());
    for (int c = 0; c < n; ++c) {
        const GridColumn &column = m_columns.at(c);
        m_grid->setColHidden(c, column.hidden);
        m_grid->setColFormat(c, column.format);
        m_grid->setColAlignment(c, column.align);
        m_grid->setFixedAlignment(c, column.headerAlign);
        m_grid->setColEditable(c, column.editable);
    }
    if (m_fit == GridFit::AutoSize)
        m_grid->autoSize();
    for (int c = 0; c < n; ++c)
        if (m_columns.at(c).width >= 0)
            m_grid->setColWidth(c, m_columns.at(c).width);
}

// ---- row texts ------------------------------------------------------------------------------

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

// A text that begins with an ISO date "yyyy-MM-dd" of a four-digit year, as fromIsoDate()
// reads it (the rest of the text, a time of day, is not looked at); an invalid date otherwise.
// The texts it does not take are left to fromIsoDate() itself.
QDate leadingIsoDate(QUtf8StringView s)
{
    if (s.size() < 10)
        return {};
    const char *p = s.data();
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(p[i]))
            return {};
    if (p[4] != '-' || p[7] != '-' || p[0] == '0')
        return {};
    return QDate(digits(p, 4), digits(p + 5, 2), digits(p + 8, 2));
}

void appendNumber(GridRowBytes &out, quint64 n)
{
    // Most figures of a long grid (quantities, counts) are a digit or two.
    if (n < 10) {
        out.append(char('0' + n));
        return;
    }
    if (n < 100) {
        char *two = out.extend(2);
        two[0] = char('0' + n / 10);
        two[1] = char('0' + n % 10);
        return;
    }
    char *at = out.extend(20); // the most digits a 64-bit number has
    const auto end = std::to_chars(at, at + 20, n).ptr;
    out.truncate(end - out.data());
}
} // namespace

void GridRowBytes::grow(qsizetype needed)
{
    const qsizetype capacity = std::max(needed, 2 * m_capacity);
    char *bigger = static_cast<char *>(std::malloc(size_t(capacity)));
    if (!bigger)
        throw std::bad_alloc();
    std::memcpy(bigger, m_data, size_t(m_size));
    release();
    m_data = bigger;
    m_capacity = capacity;
}

void GridRowBytes::release()
{
    if (m_data != m_inline)
        std::free(m_data);
    m_data = m_inline;
    m_capacity = sizeof m_inline;
}

void GridRowBytes::take(GridRowBytes &other)
{
    if (other.m_data == other.m_inline) {
        std::memcpy(m_inline, other.m_inline, size_t(other.m_size));
    } else {
        m_data = other.m_data;
        m_capacity = other.m_capacity;
        other.m_data = other.m_inline;
        other.m_capacity = sizeof other.m_inline;
    }
    m_size = other.m_size;
    other.m_size = 0;
}

void GridRowText::appendVerbatim(QStringView text)
{
    const qsizetype n = text.size();
    const char16_t *u = text.utf16();
    qsizetype i = 0;
    const qsizetype start = m_bytes.size();
    char *out = m_bytes.extend(n);
    for (; i < n && u[i] < 0x80; ++i)
        out[i] = char(u[i]);
    if (i == n)
        return;
    m_bytes.truncate(start + i);
    const QByteArray rest = text.mid(i).toUtf8();
    m_bytes.append(rest.constData(), rest.size());
}

GridRowText &GridRowText::append(QUtf8StringView utf8)
{
    const qsizetype n = utf8.size();
    char *out = m_bytes.extend(n);
    if (n > 0)
        std::memcpy(out, utf8.data(), size_t(n));
    // Tabs and line breaks never stand inside a UTF-8 sequence; the few control characters
    // are looked for first.
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(out[i]) <= '\r' && (out[i] == '\t' || out[i] == '\n' || out[i] == '\r'))
            out[i] = ' ';
    if (!m_ends.isEmpty())
        m_ends.back() = quint32(m_bytes.size());
    return *this;
}

GridRowText &GridRowText::cells(const GridRowText &other)
{
    const quint32 start = quint32(m_bytes.size());
    m_bytes.append(other.m_bytes.constData(), other.m_bytes.size());
    for (const quint32 end : other.m_ends)
        m_ends.push_back(start + end);
    return *this;
}

GridRowText &GridRowText::cellOf(const GridRowText &other, int index)
{
    const quint32 from = index == 0 ? 0 : other.m_ends[index - 1];
    m_bytes.append(other.m_bytes.constData() + from, qsizetype(other.m_ends[index] - from));
    endCell();
    return *this;
}

GridRowText &GridRowText::begin()
{
    endCell();
    return *this;
}

GridRowText &GridRowText::empty()
{
    endCell();
    return *this;
}

GridRowText &GridRowText::text(QUtf8StringView utf8)
{
    return begin().append(utf8);
}

GridRowText &GridRowText::text(QStringView text)
{
    const qsizetype start = m_bytes.size();
    appendVerbatim(text);
    for (char *p = m_bytes.data() + start, *end = m_bytes.data() + m_bytes.size(); p != end; ++p)
        if (*p == '\t' || *p == '\n' || *p == '\r')
            *p = ' ';
    endCell();
    return *this;
}

GridRowText &GridRowText::number(qint64 n)
{
    if (n < 0) {
        m_bytes.append('-');
        appendNumber(m_bytes, quint64(0) - quint64(n));
    } else {
        appendNumber(m_bytes, quint64(n));
    }
    endCell();
    return *this;
}

GridRowText &GridRowText::amount(const std::optional<Money> &m)
{
    if (m) {
        // As Money::toPlainText writes it.
        const qint64 ticks = m->ticks();
        const quint64 a = ticks < 0 ? quint64(0) - quint64(ticks) : quint64(ticks);
        if (ticks < 0)
            m_bytes.append('-');
        appendNumber(m_bytes, a / quint64(Money::kScale));
        quint64 frac = a % quint64(Money::kScale);
        if (frac) {
            char f[4];
            for (int i = 3; i >= 0; --i, frac /= 10)
                f[i] = char('0' + frac % 10);
            int len = 4;
            while (f[len - 1] == '0')
                --len;
            m_bytes.append('.');
            m_bytes.append(f, len);
        }
    }
    endCell();
    return *this;
}

GridRowText &GridRowText::measure(const std::optional<double> &v)
{
    if (!v)
        return empty();
    const double d = *v;
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return number(qint64(d));
    // As plainNumber() writes it: rounded to ten decimals, the zeros at the end dropped.
    if (std::fabs(d) < 524288.0) {
        // Below 2^19 a double is finer than 1e-10: a decimal of ten places or fewer that reads
        // back as the value is the value rounded to ten places. Measures are typed with a few.
        double scale = 1;
        for (int places = 1; places <= 10; ++places) {
            scale *= 10;
            const double scaled = std::nearbyint(d * scale);
            if (scaled / scale != d)
                continue;
            const quint64 digits = quint64(std::fabs(scaled));
            const quint64 unit = quint64(scale);
            if (d < 0)
                m_bytes.append('-');
            appendNumber(m_bytes, digits / unit);
            m_bytes.append('.');
            char fraction[10];
            quint64 rest = digits % unit;
            for (int i = places - 1; i >= 0; --i, rest /= 10)
                fraction[i] = char('0' + rest % 10);
            m_bytes.append(fraction, places);
            endCell();
            return *this;
        }
    }
    char buffer[400];
    // A value exactly halfway at the tenth decimal (an odd number of 2048ths) goes to
    // plainNumber() itself, which rounds it away from zero where to_chars() rounds it to even.
    const double ticks = d * 2048.0;
    if (!std::isfinite(d) || (ticks == std::floor(ticks) && std::fmod(ticks, 2.0) != 0.0))
        return text(plainNumber(d));
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed, 10);
    const char *end = written.ptr;
    while (end[-1] == '0')
        --end;
    if (end[-1] == '.')
        --end;
    m_bytes.append(buffer, end - buffer);
    endCell();
    return *this;
}

GridRowText &GridRowText::storedDate(QUtf8StringView stored)
{
    const QDate d = leadingIsoDate(stored);
    if (!d.isValid())
        return text(storedDateText(QString::fromUtf8(stored.data(), stored.size())));
    appendNumber(m_bytes, quint64(d.month()));
    m_bytes.append('/');
    appendNumber(m_bytes, quint64(d.day()));
    m_bytes.append('/');
    appendNumber(m_bytes, quint64(d.year()));
    endCell();
    return *this;
}

GridRowText &GridRowText::isoDate(QUtf8StringView stored)
{
    if (leadingIsoDate(stored).isValid()) {
        m_bytes.append(stored.data(), 10);
        endCell();
        return *this;
    }
    return text(::isoDate(fromIsoDate(QString::fromUtf8(stored.data(), stored.size()))));
}

QString GridTexts::number(qint64 n)
{
    // Only the small numbers repeat: looking up the others would cost more than making them.
    if (n >= 0 && n < 1024) {
        if (m_small.isEmpty())
            m_small.resize(1024);
        QString &t = m_small[n];
        if (t.isNull())
            t = QString::number(n);
        return t;
    }
    return QString::number(n);
}
QString GridTexts::amount(const std::optional<Money> &m)
{
    if (!m)
        return {};
    auto it = m_amounts.constFind(m->ticks());
    if (it == m_amounts.cend())
        it = m_amounts.insert(m->ticks(), m->toPlainText());
    return *it;
}

QString GridTexts::measure(const std::optional<double> &v)
{
    if (!v)
        return {};
    quint64 bits = 0;
    std::memcpy(&bits, &*v, sizeof bits);
    auto it = m_measures.constFind(bits);
    if (it == m_measures.cend())
        it = m_measures.insert(bits, plainNumber(*v));
    return *it;
}
