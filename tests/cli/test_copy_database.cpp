#include "cli/command_line.h"
#include "cli/create_database_command.h"
#include "cli/formulate_command.h"
#include "store/database.h"
#include "support/scripted_messages.h"
#include "support/test_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <random>

using store::Database;

namespace {

struct CopyRun {
    int status = 0;
    QString out, err;
};

CopyRun copy(const QString& from, const QString& to) {
    CopyRun r;
    QTextStream out(&r.out), err(&r.err);
    r.status = cli::runWithoutWindow(
        cli::parseCommandLine({"dosivant", "copy-database", "--from", from, "--to", to}), out, err);
    return r;
}

// Every row of every table, in key order, with each number written exactly.
QStringList dump(const QString& location) {
    auto db = Database::openFile(location);
    QStringList out;
    for (const char* sql : {"select * from productos order by id_producto",
                            "select * from propiedades order by id_propiedad",
                            "select * from producto_propiedad order by id_producto,id_propiedad",
                            "select * from formulas order by id_formula",
                            "select * from formula_producto order by id_formula,id_producto",
                            "select * from formula_propiedad order by id_formula,id_propiedad",
                            "select * from precio_historial order by id_producto,fecha"}) {
        db->forEachRow(sql, {}, [&](const Database::Row& row) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (!v.isValid()                      ? QStringLiteral("Null")
                          : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                            : v.toString());
            out << cells.join('|');
        });
    }
    return out;
}

// The formulation of every stored formula, as `formulate --json` prints it.
QStringList formulated(const QString& location) {
    ScriptedMessages messages;
    QStringList out;
    auto db = Database::openFile(location);
    std::vector<int> ids;
    db->forEachRow("select id_formula from formulas order by id_formula", {},
                   [&](const Database::Row& row) { ids.push_back(int(row[0].toLongLong())); });
    db.reset();
    for (const int id : ids) {
        QString json;
        cli::runFormulateCommand({"--database", location, "--id", QString::number(id), "--json"},
                                 &json);
        out << json;
    }
    return out;
}

} // namespace

TEST(CopyDatabase, CopiesEverythingIntoANewOrEmptyTargetAndRefusesOneWithData) {
    QTemporaryDir dir;
    const QString source = dir.filePath("origen.db");
    QString created, err;
    {
        QTextStream o(&created), e(&err);
        ASSERT_EQ(cli::runCreateDatabase({source, true}, o, e), 0) << err.toStdString();
    }
    // The price history goes along, each moment to the millisecond.
    Database::openFile(source)->exec(
        "insert into precio_historial (id_producto,fecha,costo,materia_seca,origen) values "
        "(1,'2026-03-02 10:15:00.250',0.19,88,'lista de precios')");
    const QString target = dir.filePath("destino.db");
    const CopyRun first = copy(source, target);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("producto_propiedad: ")) << first.out.toStdString();
    EXPECT_EQ(dump(target), dump(source));

    const CopyRun again = copy(source, target);
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains("ya tiene datos (tabla productos)")) << again.err.toStdString();

    const CopyRun missing = copy(dir.filePath("no-existe.db"), dir.filePath("otro.db"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("otro.db")));
    const CopyRun usage = copy(source, "");
    EXPECT_EQ(usage.status, 1);
    EXPECT_TRUE(usage.err.contains("falta el valor de --to")) << usage.err.toStdString();

    if (!testsOnServer())
        return;
    // A file onto a server database and back: the same rows, the same formulations.
    TestServer& server = TestServer::instance();
    const QString team = server.createDatabase();
    const CopyRun up = copy(source, team);
    ASSERT_EQ(up.status, 0) << up.err.toStdString();
    EXPECT_EQ(dump(team), dump(source));
    EXPECT_EQ(formulated(team), formulated(source));
    const CopyRun refused = copy(source, team);
    EXPECT_EQ(refused.status, 1);
    const QString back = dir.filePath("vuelta.db");
    const CopyRun down = copy(team, back);
    ASSERT_EQ(down.status, 0) << down.err.toStdString();
    EXPECT_EQ(dump(back), dump(source));
    server.dropDatabase(team);
}

// A source made before the index on code and version, holding a version twice, is named as it
// is before anything is copied; once mended, it copies.
TEST(CopyDatabase, AVersionStoredTwiceIsNamedInsteadOfFailingHalfway) {
    QTemporaryDir dir;
    const QString source = dir.filePath("origen.db");
    QString created, err;
    {
        QTextStream o(&created), e(&err);
        ASSERT_EQ(cli::runCreateDatabase({source, true}, o, e), 0) << err.toStdString();
    }
    {
        auto db = Database::openFile(source);
        db->exec("drop index formulas_codigo_version");
        db->exec("insert into formulas (id_formula,codigo,producto,cantidad,version) "
                 "select 900,codigo,producto,cantidad,version from formulas where "
                 "codigo='POLLO-INI'");
    }
    const QString target = dir.filePath("destino.db");
    const CopyRun refused = copy(source, target);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains("versiones de fórmula repetidas (POLLO-INI versión 0 (2 "
                                     "filas))"))
        << refused.err.toStdString();
    EXPECT_FALSE(refused.err.contains("UNIQUE")) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(target));

    Database::openFile(source)->exec("delete from formulas where id_formula=900");
    const CopyRun mended = copy(source, target);
    ASSERT_EQ(mended.status, 0) << mended.err.toStdString();
    EXPECT_EQ(dump(target), dump(source));
}

// A copy never lands where SQLite would later delete it or replay it into a database: the name
// of another database's journal, or a name whose old journal is still there. An empty file is
// no database to copy into, and says so.
TEST(CopyDatabase, RefusesAJournalsNameAndAnEmptyFileAsTheHelpSays) {
    QTemporaryDir dir;
    const QString source = dir.filePath("s.db");
    Database::createFile(source, true);
    const auto create = [](const QString& path) {
        CopyRun r;
        QTextStream out(&r.out), err(&r.err);
        r.status = cli::runCreateDatabase({path, false}, out, err);
        return r;
    };
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString journal = source + suffix;
        const CopyRun copied = copy(source, journal);
        EXPECT_EQ(copied.status, 1) << suffix;
        EXPECT_TRUE(copied.err.contains("es el nombre del diario de la base de datos \"" + source))
            << copied.err.toStdString();
        const CopyRun created = create(journal);
        EXPECT_EQ(created.status, 1) << suffix;
        EXPECT_TRUE(created.err.contains("es el nombre del diario")) << created.err.toStdString();
        EXPECT_FALSE(QFile::exists(journal)) << suffix;
    }

    // Without a database of that name the name is free; the database is then not made there.
    const QString other = dir.filePath("otra.db");
    ASSERT_EQ(copy(source, other + "-journal").status, 0);
    const CopyRun beside = create(other);
    EXPECT_EQ(beside.status, 1);
    EXPECT_TRUE(beside.err.contains("junto a ella queda")) << beside.err.toStdString();
    EXPECT_FALSE(QFile::exists(other));

    const QString empty = dir.filePath("vacio.db");
    QFile file(empty);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const CopyRun intoEmpty = copy(source, empty);
    EXPECT_EQ(intoEmpty.status, 1);
    EXPECT_TRUE(intoEmpty.err.contains("El destino " + empty + " está vacío (0 bytes)"))
        << intoEmpty.err.toStdString();
    EXPECT_FALSE(intoEmpty.err.contains("no tiene la tabla")) << intoEmpty.err.toStdString();
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    const cli::Invocation help = cli::parseCommandLine({"dosivant", "copy-database", "--help"});
    EXPECT_TRUE(help.helpText.contains("ni un archivo vacío")) << help.helpText.toStdString();
}

// A password typed into an address is never shown back, and a failed statement of thousands of
// rows is quoted by its beginning.
TEST(CopyDatabase, MessagesShowNoPasswordAndCutALongStatement) {
    QTemporaryDir dir;
    const QString source = dir.filePath("origen.db");
    Database::createFile(source, true);
    const QString secret = "postgresql://ana:secreto1@localhost/piensos";
    const CopyRun up = copy(source, secret);
    const CopyRun down = copy(secret, dir.filePath("vuelta.db"));
    CopyRun created;
    {
        QTextStream out(&created.out), err(&created.err);
        created.status = cli::runCreateDatabase({secret, false}, out, err);
    }
    for (const CopyRun& r : {up, down, created}) {
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE((r.out + r.err).contains("secreto1")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("postgresql://ana:***@localhost/piensos"))
            << r.err.toStdString();
    }

    if (!testsOnServer())
        return;
    TestServer& server = TestServer::instance();
    const QString team = server.createDatabase();
    Database::createFile(team, false);
    Database::openFile(team)->exec(
        "alter table producto_propiedad add constraint ninguna check (id_producto < 0)");
    const CopyRun refused = copy(source, team);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains("[insert into producto_propiedad ("))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("…]")) << refused.err.toStdString();
    EXPECT_LT(refused.err.size(), 1500) << refused.err.size();
    server.dropDatabase(team);
}

namespace {

// Runs the program's copy-database; kills it (SIGKILL, no handler runs) after killAfterMs unless
// negative. Returns the exit status, or -1 when killed.
int runCopyProgram(const QString& from, const QString& to, int killAfterMs = -1) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(v);
    p.setProcessEnvironment(env);
    p.start(DOSIVANT_PROGRAM, {"copy-database", "--from", from, "--to", to});
    EXPECT_TRUE(p.waitForStarted(10000));
    if (killAfterMs >= 0 && !p.waitForFinished(killAfterMs)) {
        p.kill();
        p.waitForFinished(60000);
        return -1;
    }
    p.waitForFinished(120000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The files a run makes beside its target while it writes.
QStringList temporaries(const QString& folder) {
    return QDir(folder).entryList({"*.creando*"}, QDir::Files | QDir::Hidden);
}

} // namespace

// Copies killed at random moments leave at most the files of the last one, and the next run
// clears them, as a new database does: the folder is left with the target alone.
TEST(CopyDatabaseKill, AKilledCopyLeavesNoTemporaryBehind) {
    QTemporaryDir dir;
    const QString source = dir.filePath("origen.db");
    Database::createFile(source, true);
    // Enough rows that a copy takes a while to write.
    Database::openFile(source)->exec(
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i<150000) "
        "INSERT INTO precio_historial (id_producto,fecha,costo,materia_seca,origen) SELECT 1, "
        "datetime('2020-01-01', '+' || i || ' minutes'), 0.1 + i / 1e6, 88, 'lista' FROM k");
    const QString folder = dir.filePath("destino");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + "/copia.db";

    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(runCopyProgram(source, target), 0);
    const int wholeMs = int(clock.elapsed());
    ASSERT_TRUE(QFile::remove(target));

    std::mt19937 random(20261207);
    std::uniform_int_distribution<int> anywhere(0, wholeMs);
    int kills = 0, leftBehind = 0;
    for (int attempt = 0; kills < 8 && attempt < 40; ++attempt) {
        if (runCopyProgram(source, target, anywhere(random)) != -1) {
            QFile::remove(target); // it finished first
            continue;
        }
        ++kills;
        const QStringList left = temporaries(folder);
        if (!left.isEmpty())
            ++leftBehind;
        // What an earlier killed run left was cleared by the next one.
        EXPECT_LE(left.filter(QRegularExpression("\\.creando$")).size(), 1)
            << left.join(' ').toStdString();
        // A kill after the finished copy took the target's name (between the rename and the
        // exit) leaves the whole copy; anything short of that leaves no target at all.
        if (QFile::exists(target)) {
            EXPECT_EQ(dump(target), dump(source));
            QFile::remove(target);
        }
    }
    EXPECT_EQ(kills, 8);
    EXPECT_GT(leftBehind, 0) << "no kill landed while the copy was writing";
    ASSERT_EQ(runCopyProgram(source, target), 0);
    EXPECT_EQ(temporaries(folder), QStringList());
    EXPECT_EQ(dump(target), dump(source));
}
