#include "app/database_path.h"
#include "app/last_error.h"
#include "app/regional_check.h"
#include "app/startup.h"
#include "app/team_database.h"
#include "store/server_connection.h"
#include "support/scripted_messages.h"
#include "support/temp_database.h"
#include "support/test_server.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Settings as required, but for the decimal separator a test may change.
struct RequiredSettings : app::RegionalSettings {
    std::optional<QString> read(app::LocaleItem item) override {
        if (item == app::LocaleItem::DecimalSeparator)
            return decimal;
        for (const auto& r : app::regionalRequirements())
            if (r.item == item)
                return r.required;
        return std::nullopt;
    }
    bool write(app::LocaleItem, const QString&) override { return true; }
    QString decimal = QStringLiteral(".");
};

// Start-up changes the default locale; the other tests of this program must not see it.
struct Startup : ::testing::Test {
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(saved_); }

    // Runs start-up on a file it cannot use and checks its one message: error `number`, titled
    // with the second connection step. Returns the message's text.
    QString expectConnectionFailure(const QString& path, int number) {
        ScriptedMessages messages;
        const app::StartupResult r = app::runStartup(settings, path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.cnBase, nullptr);
        EXPECT_EQ(messages.shown().size(), 1u) << path.toStdString();
        const auto m = messages.shown().empty() ? ScriptedMessages::Shown{} : messages.shown()[0];
        EXPECT_EQ(m.title, "Crea conexión 2");
        EXPECT_EQ(m.style, msg::Critical);
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("Error nro.: %1\n").arg(number)))
            << m.text.toStdString();
        return m.text;
    }

    RequiredSettings settings;
    QLocale saved_;
};

} // namespace

TEST_F(Startup, OpensAnExistingDatabaseWithoutAnyMessageAndFormatsWithAPoint) {
    ScriptedMessages messages;
    TempDatabase file;
    const app::StartupResult r = app::runStartup(settings, file.path());
    EXPECT_TRUE(r.ok);
    ASSERT_NE(r.cnBase, nullptr);
    EXPECT_EQ(r.cnBase->path(), file.path());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), "1234.5");
}

TEST_F(Startup, DecliningTheRegionalUpdateEndsAtThatStepWithoutAnErrorNumber) {
    ScriptedMessages messages;
    messages.planAnswer(msg::No);
    TempDatabase file;
    settings.decimal = QStringLiteral(",");
    const app::StartupResult r = app::runStartup(settings, file.path());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.step, "Configuración Regional");
    EXPECT_EQ(r.cnBase, nullptr);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].style, msg::Question);
    // The locale is left alone when start-up did not pass the check.
    EXPECT_EQ(QLocale().decimalPoint(), ",");
}

TEST_F(Startup, MissingOrUnusableDatabasesAreReportedUnderTheSecondConnectionStep) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("mis datos/Dosivant.db");
    EXPECT_TRUE(expectConnectionFailure(missing, 3024)
                    .contains("dosivant create-database '" + missing + "' --sample"));
    // The error view's detail shows the same error.
    EXPECT_EQ(app::lastError().number, app::kErrDatabaseMissing);
    EXPECT_EQ(app::lastError().description, app::missingDatabaseDescription(missing));

    expectConnectionFailure(dir.path(), 3051); // a folder
    QFile junk(dir.filePath("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    expectConnectionFailure(junk.fileName(), 3049);

    // A file made by another tool without a column the program reads.
    QString lacking;
    {
        TempDatabase file(true);
        file.db().exec("alter table formula_propiedad drop column maximo");
        lacking = dir.filePath("sin columna.db");
        ASSERT_TRUE(QFile::copy(file.path(), lacking));
    }
    const QString text = expectConnectionFailure(lacking, 3049);
    EXPECT_TRUE(text.contains("La tabla formula_propiedad de la base de datos no tiene la columna "
                              "maximo."))
        << text.toStdString();
}

// On a server the message is titled with what failed and says what to do, the driver's own
// text after it; a password written into the address is never shown.
TEST_F(Startup, AServerFailureIsTitledInWordsAndSaysWhatToDo) {
    const auto failure = [&](const QString& url) {
        ScriptedMessages messages;
        const app::StartupResult r = app::runStartup(settings, url);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(messages.shown().size(), 1u);
        return messages.shown().empty() ? ScriptedMessages::Shown{} : messages.shown()[0];
    };
    QTemporaryDir nobodyListens;
    const QString unreachable = "postgresql://ana@localhost/piensos?host=" + nobodyListens.path();
    auto shown = failure(unreachable);
    EXPECT_EQ(shown.title, "No se pudo conectar con el servidor");
    EXPECT_TRUE(
        shown.text.startsWith(QStringLiteral("Error nro.: %1\n").arg(app::kErrDatabaseUnusable)));
    EXPECT_TRUE(shown.text.contains("No se puede abrir la base de datos \"" + unreachable +
                                    "\": No se pudo conectar con el servidor de base de datos en " +
                                    nobodyListens.path() + "; compruebe que esté en marcha"))
        << shown.text.toStdString();

    shown = failure("postgresql://ana:secreto1@localhost/piensos");
    EXPECT_EQ(shown.title, "No se pudo abrir la base de datos del servidor");
    EXPECT_FALSE(shown.text.contains("secreto1")) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains("\"postgresql://ana:***@localhost/piensos\""))
        << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains("la contraseña no se escribe en la dirección"));

    if (!testsOnServer())
        return;
    // A user the server asks a password of, and none given.
    TestServer& server = TestServer::instance();
    server.adminExec(R"(DO $$ BEGIN
        IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'con_clave') THEN
            CREATE ROLE con_clave LOGIN;
        END IF; END $$)");
    server.adminExec(R"(DO $$ DECLARE f text := current_setting('hba_file');
                                     c text := pg_read_file(current_setting('hba_file'));
        BEGIN
        IF position('con_clave' in c) = 0 THEN
            EXECUTE format('COPY (SELECT l FROM unnest(%L::text[]) l WHERE l <> %L) TO %L '
                           'WITH (FORMAT csv, DELIMITER %L, QUOTE %L)',
                           array['local all con_clave scram-sha-256'] ||
                               string_to_array(c, E'\n'), '', f, E'\x02', E'\x01');
        END IF; END $$)");
    server.adminExec("SELECT pg_reload_conf()");
    const QByteArray password = qgetenv("PGPASSWORD"), passfile = qgetenv("PGPASSFILE");
    qunsetenv("PGPASSWORD");
    QTemporaryDir home;
    qputenv("PGPASSFILE", home.filePath("ninguno").toUtf8());
    const QString team = server.createDatabase();
    const QString url = server.url(team.section(u'/', 3).section(u'?', 0, 0), "con_clave");
    for (int attempt = 0; attempt < 100; ++attempt) { // until the server has read its new rules
        try {
            store::Database::openFile(url);
        } catch (const store::ServerConnectionError&) {
            break;
        } catch (const store::StoreError&) {
        }
        QThread::msleep(50);
    }
    shown = failure(url);
    EXPECT_EQ(shown.title, "No se pudo conectar con el servidor");
    const qsizetype advice = shown.text.indexOf("Guárdela en ~/.pgpass");
    EXPECT_GE(advice, 0) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains("PGPASSWORD")) << shown.text.toStdString();
    EXPECT_GT(shown.text.indexOf("fe_sendauth: no password supplied"), advice)
        << shown.text.toStdString();
    password.isNull() ? qunsetenv("PGPASSWORD") : qputenv("PGPASSWORD", password);
    passfile.isNull() ? qunsetenv("PGPASSFILE") : qputenv("PGPASSFILE", passfile);
    server.dropDatabase(team);
}

TEST(DatabasePath, OptionThenEnvironmentThenPerUserDataFolder) {
    QTemporaryDir dir;
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QByteArray savedDb = qgetenv(app::kDatabaseEnvironment);
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());

    qunsetenv(app::kDatabaseEnvironment);
    EXPECT_EQ(app::resolveDatabasePath(QString()), dir.path() + "/Dosivant/Dosivant.db");
    qputenv(app::kDatabaseEnvironment, QByteArray());
    EXPECT_EQ(app::resolveDatabasePath(QString()), dir.path() + "/Dosivant/Dosivant.db");
    qputenv(app::kDatabaseEnvironment, "/srv/otra.db");
    EXPECT_EQ(app::resolveDatabasePath(QString()), "/srv/otra.db");
    EXPECT_EQ(app::resolveDatabasePath("/home/u/prueba.db"), "/home/u/prueba.db");

    // The team's server database comes after both, before the file of the data folder.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    qunsetenv(app::kDatabaseEnvironment);
    EXPECT_TRUE(app::saveTeamDatabase("postgresql://ana:clave@molino/piensos")
                    .contains("la contraseña no se escribe en la dirección"));
    EXPECT_EQ(app::saveTeamDatabase(" postgresql://ana@molino/piensos "), "");
    EXPECT_EQ(app::resolveDatabasePath(QString()), "postgresql://ana@molino/piensos");
    EXPECT_EQ(app::resolveDatabasePath("/home/u/prueba.db"), "/home/u/prueba.db");
    EXPECT_EQ(app::saveTeamDatabase(""), "");
    EXPECT_EQ(app::resolveDatabasePath(QString()), dir.path() + "/Dosivant/Dosivant.db");
    savedConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", savedConfig);

    qputenv("XDG_DATA_HOME", savedData);
    savedDb.isNull() ? qunsetenv(app::kDatabaseEnvironment)
                     : qputenv(app::kDatabaseEnvironment, savedDb);
}

TEST(DatabasePath, ShellQuotingKeepsOddPathsAsOneArgument) {
    EXPECT_EQ(app::shellQuoted("/home/u/.local/share/Dosivant/Dosivant.db"),
              "/home/u/.local/share/Dosivant/Dosivant.db");
    EXPECT_EQ(app::shellQuoted("/tmp/mis datos/x.db"), "'/tmp/mis datos/x.db'");
    EXPECT_EQ(app::shellQuoted("/tmp/l'a$b.db"), "'/tmp/l'\\''a$b.db'");
}
