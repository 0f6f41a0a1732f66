// The saves' floors undo each save through SQLite's session extension, which Debian's SQLite
// carries; its declarations are behind these.
#define SQLITE_ENABLE_SESSION 1
// Both macros must be defined before sqlite3.h is included, since the header checks them only at
// that point.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "StatementReplay.h"

#include "db/Database.h"

#include <QSqlDriver>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cctype>
#include <map>
#include <stdexcept>

namespace {

// Borrows the sqlite3* that Qt's SQLite driver holds for the program's connection; nothing here
// closes it. A driver for another engine gives a handle of another type name, which is refused.
sqlite3 *programHandle()
{
    const QVariant v = db::connection().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("the floor replays statements on SQLite only");
    return *static_cast<sqlite3 *const *>(v.data());
}

// Trace callback of StatementReplay: keeps each top-level statement's text with its bound values
// written in, appended to the vector given as context. When sqlite3_expanded_sql gives null (out
// of memory or too long), that statement is not kept.
int collect(unsigned type, void *context, void *p, void *x)
{
    if (type != SQLITE_TRACE_STMT)
        return 0;
    // A trigger's program reports its name as a comment: it runs within its statement.
    if (const char *text = static_cast<const char *>(x); text && text[0] == '-' && text[1] == '-')
        return 0;
    if (char *expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(p))) {
        static_cast<std::vector<QByteArray> *>(context)->emplace_back(expanded);
        sqlite3_free(expanded);
    }
    return 0;
}

// The value of a pragma on a connection, as text.
QByteArray pragma(sqlite3 *db, const char *name)
{
    QByteArray value;
    const QByteArray sql = QByteArray("PRAGMA ") + name;
    sqlite3_exec(
        db, sql.constData(),
        [](void *out, int columns, char **values, char **) {
            if (columns > 0 && values[0])
                *static_cast<QByteArray *>(out) = values[0];
            return 0;
        },
        &value, nullptr);
    return value;
}

// The values of `expanded` (the statement with its values written in, as SQLite gives it) at
// the parameters of `sql`.
std::vector<SaveReplay::Value> boundValues(const std::string &sql, const std::string &expanded)
{
    // Walks `sql` and `expanded` side by side. Outside parameters, characters must match one for
    // one, and quoted literals are skipped on both sides. At each parameter it reads the literal
    // SQLite wrote there. Example: sql "UPDATE t SET a = ? WHERE id = :id" with expanded "UPDATE t
    // SET a = 'x''y' WHERE id = 7" gives {"?", TEXT "x'y"} and {":id", INTEGER 7}.
    std::vector<SaveReplay::Value> out;
    size_t j = 0;
    // Starts on the opening quote, collects up to the closing one with '' read as one quote, and
    // leaves k just past the closing quote.
    auto quoted = [](size_t &k, const std::string &s) {
        std::string t;
        for (++k; k < s.size(); ++k) {
            if (s[k] == '\'') {
                if (k + 1 < s.size() && s[k + 1] == '\'') {
                    t += '\'';
                    ++k;
                    continue;
                }
                ++k;
                break;
            }
            t += s[k];
        }
        return t;
    };
    for (size_t i = 0; i < sql.size();) {
        if (sql[i] == '\'') {
            quoted(i, sql);
            quoted(j, expanded);
            continue;
        }
        // A parameter's name runs from its sign through letters, digits and underscores, so "?"
        // stays "?", while ":id" and "?2" keep their suffix.
        const bool parameter = sql[i] == '?' || sql[i] == ':' || sql[i] == '@' || sql[i] == '$';
        if (!parameter) {
            // Any other difference between the two texts throws rather than misplacing a value.
            if (j >= expanded.size() || expanded[j] != sql[i])
                throw std::runtime_error("the statement does not match its expansion: " + sql);
            ++i, ++j;
            continue;
        }
        SaveReplay::Value v;
        const size_t nameStart = i;
        for (++i; i < sql.size() && (std::isalnum((unsigned char)sql[i]) || sql[i] == '_'); ++i) {
        }
        v.name = sql.substr(nameStart, i - nameStart);
        // NULL keeps the default type, so run() binds it with sqlite3_bind_null.
        if (expanded.compare(j, 4, "NULL") == 0) {
            j += 4;
        } else if (expanded[j] == '\'') {
            v.type = SQLITE_TEXT;
            v.bytes = quoted(j, expanded);
        } else if ((expanded[j] == 'x' || expanded[j] == 'X') && j + 1 < expanded.size() && expanded[j + 1] == '\'') {
            ++j;
            const std::string hex = quoted(j, expanded);
            v.type = SQLITE_BLOB;
            for (size_t h = 0; h + 1 < hex.size(); h += 2)
                v.bytes += char(std::stoi(hex.substr(h, 2), nullptr, 16));
        } else {
            const size_t start = j;
            while (j < expanded.size() && std::string("+-0123456789.eE").find(expanded[j]) != std::string::npos)
                ++j;
            const std::string number = expanded.substr(start, j - start);
            // A number with no '.', 'e' or 'E' is an integer: "-3" gives INTEGER -3, "2.5" gives
            // FLOAT 2.5.
            if (number.find_first_of(".eE") == std::string::npos) {
                v.type = SQLITE_INTEGER;
                v.integer = std::stoll(number);
            } else {
                v.type = SQLITE_FLOAT;
                v.real = std::stod(number);
            }
        }
        out.push_back(std::move(v));
    }
    return out;
}

// The statements of a save as the program's connection runs them, and where the program
// prepared each: a statement first run within the save was prepared there.
struct SaveCapture {
    // Where captured statements go.
    std::vector<SaveReplay::Statement> *statements;
    // Prepared statement pointer to its slot, so a statement run again in the save reuses its
    // slot.
    std::map<sqlite3_stmt *, int> slotOf;
    // By slot: true when the statement had already run before the save began, so the program kept
    // it prepared from an earlier save.
    std::vector<bool> keptBetweenSaves;
};

// Trace callback of SaveReplay::record: each top-level statement becomes a Statement with its
// text, its values and the slot it runs on.
int captureSave(unsigned type, void *context, void *p, void *x)
{
    if (type != SQLITE_TRACE_STMT)
        return 0;
    if (const char *text = static_cast<const char *>(x); text && text[0] == '-' && text[1] == '-')
        return 0;
    auto *capture = static_cast<SaveCapture *>(context);
    auto *stmt = static_cast<sqlite3_stmt *>(p);
    SaveReplay::Statement s;
    // The text with its parameters, not the expanded one, so the replay can bind values as the
    // program did.
    s.sql = sqlite3_sql(stmt);
    char *expanded = sqlite3_expanded_sql(stmt);
    s.values = boundValues(s.sql, expanded ? expanded : s.sql);
    sqlite3_free(expanded);
    // The trace comes before the run is counted: a statement never run was prepared just now
    // (a new one may take the place of one finalized before it).
    const bool fresh = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_RUN, 0) == 0;
    auto it = capture->slotOf.find(stmt);
    // A statement run twice in the save: on the first trace its run count is 0, so it gets a new
    // slot, preparedHere. On the second the count is 1 and its pointer is known, so it reuses that
    // slot and run() only resets and rebinds it. A pointer never seen, yet already run, was
    // prepared before the save and is marked kept.
    if (fresh || it == capture->slotOf.end()) {
        s.slot = int(capture->keptBetweenSaves.size());
        capture->keptBetweenSaves.push_back(!fresh);
        capture->slotOf[stmt] = s.slot;
        s.preparedHere = fresh;
    } else {
        s.slot = it->second;
    }
    capture->statements->push_back(std::move(s));
    return 0;
}

// Where a save's undoing meets a row not as the save left it (a change number drawn again is
// one higher), the row is put back as it was all the same.
int undoConflict(void *, int conflict, sqlite3_changeset_iter *)
{
    switch (conflict) {
    case SQLITE_CHANGESET_DATA:
    case SQLITE_CHANGESET_CONFLICT: return SQLITE_CHANGESET_REPLACE;
    case SQLITE_CHANGESET_NOTFOUND: return SQLITE_CHANGESET_OMIT;
    default: return SQLITE_CHANGESET_ABORT;
    }
}

// Throws with SQLite's message and the statement, freeing the message first.
void execOn(sqlite3 *db, const std::string &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "failed";
        sqlite3_free(error);
        throw std::runtime_error(message + ": " + sql);
    }
}

// Quotes an identifier, doubling any embedded double quote: a"b becomes "a""b".
std::string quotedName(const std::string &name)
{
    std::string q = "\"";
    for (char c : name)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

} // namespace

// The trace points into m_sql, so it is removed on both paths. If construction throws, the object
// it points into is gone.
StatementReplay::StatementReplay(const QString &databaseFile, const std::function<void()> &operation)
{
    sqlite3 *program = programHandle();
    sqlite3_trace_v2(program, SQLITE_TRACE_STMT, collect, &m_sql);
    try {
        operation();
    } catch (...) {
        sqlite3_trace_v2(program, 0, nullptr, nullptr);
        throw;
    }
    sqlite3_trace_v2(program, 0, nullptr, nullptr);

    // Opened as Qt's driver opened the program's: read-write, and without the connection's
    // own mutex when it has none.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // sqlite3_db_mutex gives null for a connection opened without its own mutex.
    if (!sqlite3_db_mutex(program))
        flags |= SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    // Each setting is read from the program's connection, set on this one and read back. One that
    // does not take, such as a journal mode that cannot be switched, throws rather than timing a
    // connection set up otherwise.
    for (const char *name : {"busy_timeout", "journal_mode", "synchronous", "foreign_keys", "cache_size", "cache_spill",
             "temp_store", "mmap_size", "automatic_index", "recursive_triggers", "cell_size_check"}) {
        const QByteArray value = pragma(program, name);
        if (value.isEmpty())
            continue;
        const QByteArray set = QByteArray("PRAGMA ") + name + " = " + value;
        if (sqlite3_exec(m_db, set.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        if (pragma(m_db, name) != value)
            throw std::runtime_error(std::string("the floor's connection cannot take the program's ") + name);
    }
}

StatementReplay::~StatementReplay()
{
    sqlite3_close(m_db);
}

// Each captured text carries its values as literals, so each run prepares every statement anew,
// steps it to the end and finalizes it. Two SELECTs of 3 and 0 rows plus an UPDATE give 3.
long long StatementReplay::run()
{
    // sink sums what is read so the reads are not optimized away.
    long long rows = 0, sink = 0;
    for (const QByteArray &sql : m_sql) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        const int columns = sqlite3_column_count(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: sink += sqlite3_column_int64(stmt, c); break;
                case SQLITE_FLOAT: sink += (long long)sqlite3_column_double(stmt, c); break;
                case SQLITE_TEXT:
                    // Reading the first byte makes SQLite produce the text; the length adds its
                    // size.
                    sink += *sqlite3_column_text(stmt, c);
                    sink += sqlite3_column_bytes(stmt, c);
                    break;
                case SQLITE_BLOB:
                    if (const void *bytes = sqlite3_column_blob(stmt, c))
                        sink += *static_cast<const char *>(bytes) + sqlite3_column_bytes(stmt, c);
                    break;
                default: break;
                }
            }
        }
        // Finalized before the result is checked, so an error does not leave the statement open.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    benchmark::DoNotOptimize(sink);
    return rows;
}

// Works on the program's own connection, which it borrows and never closes.
SaveReplay::SaveReplay(const std::function<void()> &save) : m_db(programHandle())
{
    // What the undoing of a save cannot take from its changeset: the autonumbers and the rows of
    // tables without a primary key (the session extension keeps no record of them).
    sqlite3_stmt *stmt = nullptr;
    // sqlite_sequence exists only once a table uses AUTOINCREMENT; when it is absent the prepare
    // fails and no sequences are kept.
    if (sqlite3_prepare_v2(m_db, "SELECT name, seq FROM sqlite_sequence", -1, &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            m_sequences.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), sqlite3_column_int64(stmt, 1));
    sqlite3_finalize(stmt);
    // The session extension records no changes for tables without a primary key, so their rows are
    // undone by rowid instead.
    sqlite3_prepare_v2(m_db,
        "SELECT m.name FROM sqlite_schema m WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%' "
        "AND NOT EXISTS (SELECT 1 FROM pragma_table_info(m.name) WHERE pk > 0)",
        -1, &stmt, nullptr);
    std::vector<std::string> withoutKey;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        withoutKey.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    for (const std::string &table : withoutKey) {
        // COALESCE gives 0 for an empty table, so restore() then deletes every row added. A table
        // whose largest rowid is 40 keeps rows up to 40.
        const std::string sql = "SELECT COALESCE(MAX(rowid), 0) FROM " + quotedName(table);
        sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            m_lastRowids.emplace_back(table, sqlite3_column_int64(stmt, 0));
        sqlite3_finalize(stmt);
    }

    // Once to prepare what the program keeps prepared between saves, once to capture.
    record(save, nullptr);
    restore();
    record(save, &m_statements);
    restore();

    // Prepares the replay's own copy of each kept statement once, from the first captured
    // statement on that slot.
    for (size_t slot = 0; slot < m_slots.size(); ++slot) {
        if (!m_keptBetweenSaves[slot])
            continue;
        const auto it = std::find_if(
            m_statements.begin(), m_statements.end(), [&](const Statement &s) { return s.slot == int(slot); });
        if (sqlite3_prepare_v2(m_db, it->sql.c_str(), int(it->sql.size()), &m_slots[slot], nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    // Resolves each value's parameter number on a throwaway prepare. Unnamed "?" are numbered by
    // position, 1, 2, ..., and named ones are looked up by name.
    for (Statement &s : m_statements) {
        sqlite3_stmt *prepared = nullptr;
        if (sqlite3_prepare_v2(m_db, s.sql.c_str(), int(s.sql.size()), &prepared, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        int unnamed = 0;
        for (Value &v : s.values)
            v.index = v.name == "?" ? ++unnamed : sqlite3_bind_parameter_index(prepared, v.name.c_str());
        sqlite3_finalize(prepared);
    }

    // The replay must change the database exactly as the save did.
    const std::string undoOfSave = m_undo;
    record([this] { run(); }, nullptr);
    m_sameChanges = m_undo == undoOfSave;
    restore();
    m_undo = undoOfSave;
}

SaveReplay::~SaveReplay()
{
    for (sqlite3_stmt *stmt : m_slots)
        sqlite3_finalize(stmt);
}

// The session attaches to every table of "main". The statement trace is on only when statements
// are wanted, and it is removed on both paths so it never outlives `capture`.
void SaveReplay::record(const std::function<void()> &save, std::vector<Statement> *statements)
{
    sqlite3_session *session = nullptr;
    if (sqlite3session_create(m_db, "main", &session) != SQLITE_OK || sqlite3session_attach(session, nullptr) != SQLITE_OK)
        throw std::runtime_error("the save's changes cannot be recorded");
    SaveCapture capture{statements, {}, {}};
    if (statements)
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, captureSave, &capture);
    try {
        save();
    } catch (...) {
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
        sqlite3session_delete(session);
        throw;
    }
    sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    int size = 0, undoSize = 0;
    void *changes = nullptr, *undo = nullptr;
    // The changeset is inverted right away; only its inverse is kept.
    const int rc = sqlite3session_changeset(session, &size, &changes);
    sqlite3session_delete(session);
    if (rc != SQLITE_OK || sqlite3changeset_invert(size, changes, &undoSize, &undo) != SQLITE_OK) {
        sqlite3_free(changes);
        throw std::runtime_error("the save's changes cannot be undone");
    }
    m_undo.assign(static_cast<const char *>(undo), size_t(undoSize));
    sqlite3_free(changes);
    sqlite3_free(undo);
    // Only a capturing run resets the slots, all null until the constructor prepares the kept
    // ones; the replay's own record leaves them as they are.
    if (statements) {
        m_slots.assign(capture.keptBetweenSaves.size(), nullptr);
        m_keptBetweenSaves = capture.keptBetweenSaves;
    }
}

int SaveReplay::preparedInSave() const
{
    return int(std::count_if(m_statements.begin(), m_statements.end(), [](const Statement &s) { return s.preparedHere; }));
}

// Follows the save statement by statement. Those prepared within the save are finalized and
// prepared again every run, as the program did. Kept ones are only reset and rebound.
void SaveReplay::run()
{
    long long sink = 0;
    for (const Statement &s : m_statements) {
        // A reference, so the new prepare lands in the slot itself.
        sqlite3_stmt *&stmt = m_slots[size_t(s.slot)];
        if (s.preparedHere) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
            if (sqlite3_prepare_v2(m_db, s.sql.c_str(), int(s.sql.size()), &stmt, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(m_db));
        } else {
            sqlite3_reset(stmt);
        }
        for (const Value &v : s.values) {
            switch (v.type) {
            case SQLITE_INTEGER: sqlite3_bind_int64(stmt, v.index, v.integer); break;
            case SQLITE_FLOAT: sqlite3_bind_double(stmt, v.index, v.real); break;
            // SQLITE_STATIC: the bytes stay in m_statements while bound, so SQLite does not copy
            // them.
            case SQLITE_TEXT: sqlite3_bind_text(stmt, v.index, v.bytes.data(), int(v.bytes.size()), SQLITE_STATIC); break;
            case SQLITE_BLOB: sqlite3_bind_blob(stmt, v.index, v.bytes.data(), int(v.bytes.size()), SQLITE_STATIC); break;
            default: sqlite3_bind_null(stmt, v.index); break;
            }
        }
        const int columns = sqlite3_column_count(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: sink += sqlite3_column_int64(stmt, c); break;
                case SQLITE_FLOAT: sink += (long long)sqlite3_column_double(stmt, c); break;
                case SQLITE_TEXT: sink += *sqlite3_column_text(stmt, c) + sqlite3_column_bytes(stmt, c); break;
                case SQLITE_BLOB:
                    if (const void *bytes = sqlite3_column_blob(stmt, c))
                        sink += *static_cast<const char *>(bytes) + sqlite3_column_bytes(stmt, c);
                    break;
                default: break;
                }
            }
        }
        // The message is taken before ROLLBACK, which would replace it. The rollback keeps a
        // failed replay from leaving the program's connection inside a transaction.
        if (rc != SQLITE_DONE) {
            const std::string message = std::string(sqlite3_errmsg(m_db)) + ": " + s.sql;
            if (!sqlite3_get_autocommit(m_db))
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw std::runtime_error(message);
        }
    }
    // What the program prepared within the save it has finalized by its end.
    for (size_t slot = 0; slot < m_slots.size(); ++slot) {
        // Leaves only the kept slots prepared, as the program has them after a save.
        if (!m_keptBetweenSaves[slot]) {
            sqlite3_finalize(m_slots[slot]);
            m_slots[slot] = nullptr;
        }
    }
    benchmark::DoNotOptimize(sink);
}

// Resetting the kept statements first ends any read they hold, so BEGIN IMMEDIATE can take the
// write lock. Then the undo, the rows of tables without a key and the whole sequence table are put
// back in one transaction, rolled back on any failure.
void SaveReplay::restore()
{
    for (sqlite3_stmt *stmt : m_slots)
        if (stmt)
            sqlite3_reset(stmt);
    execOn(m_db, "BEGIN IMMEDIATE");
    try {
        if (sqlite3changeset_apply(m_db, int(m_undo.size()), m_undo.data(), nullptr, undoConflict, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("the save cannot be undone: ") + sqlite3_errmsg(m_db));
        for (const auto &[table, rowid] : m_lastRowids)
            execOn(m_db, "DELETE FROM " + quotedName(table) + " WHERE rowid > " + std::to_string(rowid));
        execOn(m_db, "DELETE FROM sqlite_sequence");
        for (const auto &[table, seq] : m_sequences) {
            std::string name;
            // Single quotes are doubled for the string literal.
            for (char c : table)
                name += c == '\'' ? std::string("''") : std::string(1, c);
            execOn(m_db, "INSERT INTO sqlite_sequence (name, seq) VALUES ('" + name + "', " + std::to_string(seq) + ")");
        }
        execOn(m_db, "COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Neither the replay nor the program's next save should find the log's checkpoint due.
    sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}
