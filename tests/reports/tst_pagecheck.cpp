// One check over every report layout, on the page model: each layout is laid out with long
// names, large amounts, a group over several pages and empty optional fields, and on every
// page no two texts overlap, nothing lies outside the printable area, every text fits its box
// (measured in the report font) or follows the fitting rule of docs/reports.md, and a group
// that goes on to a page carries its header there, never a lone footer.
#include "Fixture.h"
#include "ReportRecorder.h"

#include "platform/report/HeaderTexts.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportPainter.h"
#include "reports/layouts/Layouts.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

using namespace report;

namespace {

// Texts of realistic words, as long as a field holds.
QString longText(int length, int seed = 0)
{
    static const QStringList words{QStringLiteral("Northwestern"), QStringLiteral("Hospitality"), QStringLiteral("Furnishings"),
        QStringLiteral("and"), QStringLiteral("Supply"), QStringLiteral("Company"), QStringLiteral("of"),
        QStringLiteral("Greater"), QStringLiteral("Cincinnati"), QStringLiteral("Warehouse"), QStringLiteral("Mahogany"),
        QStringLiteral("Dining"), QStringLiteral("Chair"), QStringLiteral("with"), QStringLiteral("Upholstered"),
        QStringLiteral("Seat"), QStringLiteral("Walnut"), QStringLiteral("Finish"), QStringLiteral("Boulevard")};
    QString out;
    for (int i = seed; out.size() < length; ++i)
        out += words[i % words.size()] + QLatin1Char(' ');
    return out.left(length).trimmed();
}

QByteArray picture()
{
    QImage image(150, 100, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The largest amount a money field shows in practice, and a quantity of the same kind.
constexpr double kAmount = 999999999.99;
constexpr int kWhole = 999999999;

QVariant valueOf(const FieldDef &f, int field, int row)
{
    switch (f.type) {
    case FieldType::String: return longText(std::max(1, f.size - 1), row % 7);
    case FieldType::Number: return kAmount - field * 0.01; // figures that differ, so differences are not 0
    case FieldType::Long: return kWhole;
    case FieldType::Boolean: return true;
    case FieldType::Date: return QDate(2026, 12, 31);
    case FieldType::DateTime: return QDateTime(QDate(2026, 12, 31), QTime(23, 59));
    case FieldType::Blob: return picture();
    }
    return {};
}

// A group key that changes where its group does: each group's value its own.
QVariant keyOf(const FieldDef &f, int group)
{
    switch (f.type) {
    case FieldType::String: return QStringLiteral("%1 %2").arg(group).arg(longText(std::max(1, f.size - 4), group));
    case FieldType::Number:
    case FieldType::Long: return 999990000 + group;
    case FieldType::Boolean: return group % 2 == 1;
    case FieldType::Date: return QDate(2026, 12, 1).addDays(group);
    default: return group;
    }
}

// The first group holds `firstGroupRows` rows, the second five; an inner group changes every
// 60 rows. Every fourth row leaves its optional (non-key) fields empty.
DataTable fixture(const Layout &l, int firstGroupRows)
{
    DataTable t;
    t.fields = l.fields;
    QList<int> keys;
    for (const QString &g : l.groups)
        keys << l.fieldIndex(g);
    for (int r = 0; r < firstGroupRows + 5; ++r) {
        std::vector<QVariant> row;
        for (int f = 0; f < int(l.fields.size()); ++f) {
            const int level = int(keys.indexOf(f));
            if (level == 0)
                row.push_back(keyOf(l.fields[size_t(f)], r < firstGroupRows ? 0 : 1));
            else if (level > 0)
                row.push_back(keyOf(l.fields[size_t(f)], r / 60));
            else if (r % 4 == 3)
                row.push_back(QVariant());
            else
                row.push_back(valueOf(l.fields[size_t(f)], f, r));
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

// What the procedures put in the texts they set, at its longest.
QString procedureText(const QString &name)
{
    if (name == QLatin1String("BeginDate") || name == QLatin1String("EndDate") || name == QLatin1String("AsOfDate"))
        return QStringLiteral("12/31/2026");
    if (name == QLatin1String("Period"))
        return QStringLiteral("12/31/2026 - 12/31/2026");
    if (name.startsWith(QLatin1String("MonthHeader")))
        return QStringLiteral("2026-12");
    if (name == QLatin1String("Footer"))
        return longText(250);
    if (name == QLatin1String("Payments"))
        return QStringLiteral("Check:1234567890 $999,999,999.99\r\nVisa:4111111111111111 $999,999,999.99\r\n");
    if (name == QLatin1String("SignatureText"))
        return QStringLiteral("Customer Signature");
    return longText(50);
}

void setTexts(ReportDocument &doc)
{
    const Layout &l = doc.layout();
    CompanyHeader c;
    c.name = longText(50);
    c.address1 = longText(50, 3);
    c.city = QStringLiteral("Rancho Santa Margarita Heights");
    c.state = QStringLiteral("CA");
    c.zip = QStringLiteral("92688-1234");
    c.phone = QStringLiteral("(555) 555-0100 ext. 1234");
    c.fax = QStringLiteral("(555) 555-0199");
    c.website = QStringLiteral("www.northwestern-hospitality-furnishings.com");
    c.email = QStringLiteral("accounts.receivable@northwestern-hospitality.com");
    for (const auto &p : headerTexts(l.headerStyle, c))
        doc.setText(p.first, p.second);
    // Every other text a procedure fills (the ones the layout leaves empty).
    for (const Section &s : l.sections)
        for (const Element &e : s.elements)
            if (e.kind == ElementKind::Text && e.text.isEmpty() && !e.name.startsWith(QLatin1String("Company")))
                doc.setText(e.name, procedureText(e.name));
}

bool isTextItem(const Item &it)
{
    switch (it.kind) {
    case ElementKind::Text:
    case ElementKind::Field:
    case ElementKind::Formula:
    case ElementKind::Total:
    case ElementKind::PageNumber: return !it.text.isEmpty();
    default: return false;
    }
}

SectionKind kindOf(const Layout &l, const Item &it)
{
    return l.sections[size_t(it.section - 1)].kind;
}

bool isFooter(SectionKind k)
{
    return k == SectionKind::GroupFooter || k == SectionKind::ReportFooter;
}

// The faults found, naming the layout, the page and the item: each kind of fault of an
// element told once, at the first page it is on, with the number of further pages.
class Faults {
public:
    explicit Faults(const QString &layout) : m_layout(layout) {}

    void add(int page, const Item &it, const QString &fault, const QString &detail = {})
    {
        const QString key = it.element + QLatin1Char('|') + fault;
        auto found = m_index.constFind(key);
        if (found != m_index.constEnd()) {
            ++m_more[size_t(found.value())];
            return;
        }
        m_index.insert(key, int(m_first.size()));
        m_first.push_back(
            QStringLiteral("%1 page %2: %3 \"%4\" %5%6")
                .arg(m_layout)
                .arg(page + 1)
                .arg(it.element, QString(it.text).replace(QLatin1Char('\n'), QLatin1Char('|')).left(48), fault, detail));
        m_more.push_back(0);
    }

    QStringList list() const
    {
        QStringList out;
        for (size_t i = 0; i < m_first.size(); ++i)
            out << m_first[i] + (m_more[i] ? QStringLiteral(" (and %1 more times)").arg(m_more[i]) : QString());
        return out;
    }

private:
    QString m_layout;
    QHash<QString, int> m_index;
    std::vector<QString> m_first;
    std::vector<int> m_more;
};

QStringList faultsOf(const ReportDocument &doc)
{
    const Layout &l = doc.layout();
    const PageModel &m = doc.pages();
    const QString &family = m.fontFamily;
    const QRectF printable(l.margins.left(), l.margins.top(), m.pageSize.width() - l.margins.left() - l.margins.right(),
        m.pageSize.height() - l.margins.top() - l.margins.bottom());
    static const QRegularExpression numberLike(QStringLiteral("^[-$0-9.,%/: APM]*$"));
    Faults faults(l.name);
    for (int p = 0; p < m.pageCount(); ++p) {
        const std::vector<Item> &items = m.pages[size_t(p)].items();
        std::vector<QRectF> ink(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            const Item &it = items[i];
            const QRectF box = it.rect.normalized();
            if (box.left() < printable.left() - 0.01 || box.right() > printable.right() + 0.01
                || box.top() < printable.top() - 0.01 || box.bottom() > printable.bottom() + 0.01)
                faults.add(p, it, QStringLiteral("lies outside the printable area"));
            if (!isTextItem(it))
                continue;
            ink[i] = fx::inkOf(family, it);
            const Element *e = l.element(it.element);
            const SectionKind kind = kindOf(l, it);
            const bool fixedBand = kind == SectionKind::PageHeader || kind == SectionKind::PageFooter
                                   || l.sections[size_t(it.section - 1)].keepHeight;
            if (it.text.contains(QChar(0x2026)))
                faults.add(p, it, QStringLiteral("is cut"));
            for (const QString &line : it.text.split(QLatin1Char('\n')))
                if (TextMeasure::width(family, it.style, line) > it.rect.width() + 0.01)
                    faults.add(p, it, QStringLiteral("is wider than its box"));
            if (ink[i].height() > it.rect.height() + 0.5)
                faults.add(p, it, QStringLiteral("is taller than its box"));
            // Shrunk below three quarters: only numbers and dates, and texts of sections that
            // keep their height (page headers and footers, labels).
            if (e && it.style.pointSize < e->style.pointSize * 0.75 - 0.05 && !fixedBand && !numberLike.match(it.text).hasMatch())
                faults.add(
                    p, it, QStringLiteral("shrank instead of wrapping"), QStringLiteral(" (%1 pt)").arg(it.style.pointSize));
        }
        for (size_t i = 0; i < items.size(); ++i)
            for (size_t j = i + 1; j < items.size(); ++j) {
                if (ink[i].isEmpty() || ink[j].isEmpty())
                    continue;
                const QRectF both = ink[i].intersected(ink[j]);
                if (both.width() > 0.01 && both.height() > 0.01)
                    faults.add(p, items[i], QStringLiteral("overlaps ") + items[j].element,
                        QStringLiteral(" \"%1\"").arg(
                            QString(items[j].text).replace(QLatin1Char('\n'), QLatin1Char('|')).left(48)));
            }
        // A page after the first begins with the outermost group's header where the layout has
        // groups (a group's own, or repeated where it goes on), and never with a lone footer.
        if (p == 0 || l.groups.isEmpty())
            continue;
        const Item *first = nullptr, *afterHeaders = nullptr;
        for (const Item &it : items) {
            const SectionKind k = kindOf(l, it);
            if (k == SectionKind::PageHeader || k == SectionKind::PageFooter)
                continue;
            if (!first)
                first = &it;
            if (k != SectionKind::GroupHeader) {
                afterHeaders = &it;
                break;
            }
        }
        if (first && (kindOf(l, *first) != SectionKind::GroupHeader || l.sections[size_t(first->section - 1)].level != 0))
            faults.add(p, *first, QStringLiteral("begins the page without its groups' headers"));
        if (afterHeaders && isFooter(kindOf(l, *afterHeaders)))
            faults.add(p, *afterHeaders, QStringLiteral("is a footer without a row above it"));
    }
    return faults.list();
}

} // namespace

class tst_pagecheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        fx::initTestCase();
        registerReportLayouts();
    }

    void everyLayoutPrintsCleanly_data()
    {
        QTest::addColumn<QString>("layout");
        for (const QString &name : layouts::names())
            QTest::newRow(qPrintable(name)) << name;
    }

    void everyLayoutPrintsCleanly()
    {
        QFETCH(QString, layout);
        ReportDocument doc(layouts::make(layout));
        setTexts(doc);
        // As many rows as it takes for the first group to run over three pages or more.
        for (int rows = 24; rows <= 24 * 64; rows *= 2) {
            doc.setData(fixture(doc.layout(), rows));
            if (doc.pages().pageCount() >= 4)
                break;
        }
        QVERIFY(doc.pages().pageCount() >= 4);
        const QStringList faults = faultsOf(doc);
        QVERIFY2(faults.isEmpty(),
            qPrintable(QStringLiteral("%1 faults:\n").arg(faults.size()) + faults.mid(0, 40).join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(tst_pagecheck)
#include "tst_pagecheck.moc"
