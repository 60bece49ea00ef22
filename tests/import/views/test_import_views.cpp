#include "../import_fixture.h"
#include "app/views/modal.h"
#include "import/views/frmImportacion.h"
#include "import/views/frmOrigendeDatos.h"
#include "shell/views/menu.h"
#include "support/scripted_messages.h"
#include "support/temp_database.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers the file dialog with a planned path and records what it was asked.
struct PlannedChooser {
    QString answer;
    QString title, filters;
    PlannedChooser() {
        previous = import::frmOrigendeDatos::setFileChooser(
            [this](QWidget*, const QString& t, const QString& f) {
                title = t;
                filters = f;
                return answer;
            });
    }
    ~PlannedChooser() { import::frmOrigendeDatos::setFileChooser(std::move(previous)); }
    import::frmOrigendeDatos::FileChooser previous;
};

template <typename T> T* child(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

} // namespace

TEST(OrigenDatosView, NuevoChoosesGrabarWritesAndACancelledChoiceWritesNothing) {
    QTemporaryDir dir;
    const QString dsn = dir.filePath("dosivant2.dsn");
    PlannedChooser chooser;
    {
        import::frmOrigendeDatos view(nullptr, dsn);
        EXPECT_EQ(view.windowTitle(), "Utilidades - Origen de Datos");
        EXPECT_EQ(child<QLabel>(view, "Label1")->text(), "Origen de datos Actual:");
        EXPECT_EQ(child<QLineEdit>(view, "TxtDBQ")->text(), "No se ha definido el origen");
        view.show();
        child<QPushButton>(view, "Command2")->click(); // nothing to save: stays open
        EXPECT_TRUE(view.isVisible());
        EXPECT_FALSE(QFile::exists(dsn));

        chooser.answer = "/datos/central.mdb";
        child<QPushButton>(view, "Command1")->click();
        EXPECT_EQ(chooser.title, "Seleccione el origen de datos");
        EXPECT_TRUE(chooser.filters.startsWith("Dosivant (*.mdb);;"));
        EXPECT_TRUE(chooser.filters.endsWith("Todos los archivos (*)"));
        EXPECT_EQ(child<QLineEdit>(view, "TxtDBQ")->text(), "/datos/central.mdb");
        EXPECT_EQ(child<QLineEdit>(view, "Txtdefdir")->text(), "/datos");
        child<QPushButton>(view, "Command2")->click();
        EXPECT_FALSE(view.isVisible());
        EXPECT_EQ(view.result(), QDialog::Accepted);
    }
    const auto written = import::readDsn(dsn);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->dbq, "/datos/central.mdb");
    EXPECT_EQ(written->defaultDir, "/datos");

    import::frmOrigendeDatos again(nullptr, dsn);
    EXPECT_EQ(child<QLineEdit>(again, "TxtDBQ")->text(), "/datos/central.mdb");
    chooser.answer.clear(); // the dialog cancelled
    child<QPushButton>(again, "Command1")->click();
    EXPECT_EQ(child<QLineEdit>(again, "TxtDBQ")->text(), "No se ha definido el origen");
    EXPECT_TRUE(child<QLineEdit>(again, "Txtdefdir")->text().isEmpty());
    child<QPushButton>(again, "Command2")->click();
    EXPECT_EQ(import::readDsn(dsn)->dbq, "/datos/central.mdb");
}

TEST(OrigenDatosView, TheTeamServerIsCheckedStoredAndShownAgain) {
    QTemporaryDir dir;
    const QString settings = dir.filePath("equipo.ini");
    ScriptedMessages messages;
    {
        import::frmOrigendeDatos view(nullptr, dir.filePath("d.dsn"), settings);
        auto* address = child<QLineEdit>(view, "TxtServidor");
        EXPECT_EQ(address->text(), "");
        address->setText("postgresql://ana:secreta@molino/piensos");
        child<QPushButton>(view, "cmdServidor")->click();
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].style, msg::Critical);
        EXPECT_TRUE(messages.shown()[0].text.contains("la contraseña no se escribe"));
        EXPECT_EQ(app::readTeamDatabase(settings), "");

        address->setText("postgresql://ana@molino/piensos");
        child<QPushButton>(view, "cmdServidor")->click();
        ASSERT_EQ(messages.shown().size(), 2u);
        EXPECT_TRUE(messages.shown()[1].text.startsWith(
            "Al iniciar, el programa abrirá la base de datos del equipo "
            "postgresql://ana@molino/piensos"));
    }
    EXPECT_EQ(app::readTeamDatabase(settings), "postgresql://ana@molino/piensos");
    import::frmOrigendeDatos again(nullptr, dir.filePath("d.dsn"), settings);
    EXPECT_EQ(child<QLineEdit>(again, "TxtServidor")->text(), "postgresql://ana@molino/piensos");
    child<QLineEdit>(again, "TxtServidor")->clear();
    child<QPushButton>(again, "cmdServidor")->click();
    EXPECT_EQ(app::readTeamDatabase(settings), "");
}

TEST(OrigenDatosView, ALongPathIsShownCutAndSavedWhole) {
    QTemporaryDir dir;
    const QString dsn = dir.filePath("dosivant2.dsn");
    const QString folder = "/" + QString(110, u'x');
    ASSERT_TRUE(import::writeDsn(dsn, folder, folder + "/central.mdb"));
    import::frmOrigendeDatos view(nullptr, dsn);
    EXPECT_EQ(child<QLineEdit>(view, "TxtDBQ")->text(), folder.left(100));
    child<QPushButton>(view, "Command2")->click();
    EXPECT_EQ(import::readDsn(dsn)->dbq, folder + "/central.mdb");
}

TEST(ImportacionView, WithoutAWholeFileDsnTheImportCannotStart) {
    TempDatabase local;
    QTemporaryDir dir;
    const QString dsn = dir.filePath("dosivant2.dsn");
    for (const QByteArray& contents : {QByteArray(), QByteArray("[ODBC]\r\nDRIVER=x\r\n")}) {
        if (!contents.isEmpty()) {
            QFile f(dsn);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(contents);
        }
        import::frmImportacion view(local.db(), nullptr, dsn);
        EXPECT_EQ(view.windowTitle(), "Utilidades - Importación de Datos");
        EXPECT_EQ(child<QLabel>(view, "lblOrigen")->text(), "No se ha definido el origen");
        EXPECT_FALSE(child<QPushButton>(view, "cmdImpotar")->isEnabled());
        EXPECT_TRUE(child<QLabel>(view, "lblOK")->isHidden());
        EXPECT_FALSE(child<QLabel>(view, "lblNO")->isHidden());
        EXPECT_EQ(child<QLabel>(view, "lblNO")->text(),
                  "Error en la configuración del importador.");
    }
}

TEST(ImportacionView, ConfirmedImportLogsConflictsAndDisablesTheButton) {
    TempDatabase local;
    RemoteDatabase remote;
    addIngredient(local.db(), 1, "A", "Avena", "kg", 5, 88);
    addNutrient(local.db(), 1, "Proteína", "%");
    addIngredient(remote.db(), 1, "A", "Avena blanca", "kg", 5, 88);
    addIngredient(remote.db(), 2, "B", "Cebada", "kg", 4, 87);
    addNutrient(remote.db(), 1, "Proteína bruta", "%");
    addNutrient(remote.db(), 2, "Fibra", "%");
    addValue(remote.db(), 2, 2, 4.5);

    ScriptedMessages messages;
    import::frmImportacion view(local.db(), nullptr, remote.dsnPath());
    EXPECT_EQ(child<QLabel>(view, "lblOrigen")->text(), remote.path());
    EXPECT_FALSE(child<QLabel>(view, "lblOK")->isHidden());
    EXPECT_TRUE(child<QLabel>(view, "lblNO")->isHidden());
    view.show();
    auto* importar = child<QPushButton>(view, "cmdImpotar");

    messages.planAnswer(msg::No);
    importar->click();
    EXPECT_TRUE(importar->isEnabled());
    EXPECT_EQ(messages.texts(),
              QStringList({"¿Confirma la importación de los Ingredientes y Nutrientes?"}));
    EXPECT_EQ(messages.shown()[0].style, msg::Question);

    messages.clear();
    messages.planAnswer(msg::Yes);
    importar->click();
    EXPECT_EQ(messages.texts(),
              QStringList({"¿Confirma la importación de los Ingredientes y Nutrientes?",
                           "Proceso de Importación Finalizado."}));
    EXPECT_FALSE(importar->isEnabled());
    EXPECT_TRUE(child<QPushButton>(view, "cdmSalir")->isEnabled());
    auto* log = child<QPlainTextEdit>(view, "txtLog");
    EXPECT_EQ(log->toPlainText(), "Ingrediente A - Avena blanca\nNutriente Proteína bruta\n");
    EXPECT_EQ(log->textCursor().position(), log->toPlainText().size());
    EXPECT_TRUE(child<QLineEdit>(view, "ProgNutrientes")->text().isEmpty());
    auto* bar = child<QProgressBar>(view, "barProgreso");
    EXPECT_EQ(bar->maximum(), 1); // the composition phase's one row, done
    EXPECT_EQ(bar->value(), 1);
    EXPECT_EQ(dump(local.db(), "producto_propiedad", "id_producto"), QStringList({"2|2|4.5"}));
}

// The import runs on a worker: while it waits for another program's lock the window still
// repaints and takes input, a close is refused and Esc cancels.
TEST(ImportacionView, EscDuringTheImportCancelsAndClosingWaits) {
    TempDatabase local;
    RemoteDatabase remote;
    for (int i = 1; i <= 20; ++i)
        addIngredient(remote.db(), i, QString::number(i), "Ing " + QString::number(i), "kg", i, 90);
    OtherProgram other(local.path());
    other.holdWriteLock();

    ScriptedMessages messages;
    messages.planAnswer(msg::Yes);
    import::frmImportacion view(local.db(), nullptr, remote.dsnPath());
    view.show();
    auto* progress = child<QLineEdit>(view, "ProgNutrientes");
    bool stillOpen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &view, [&] {
        if (!progress->text().startsWith("Base de datos ocupada por otro programa: esperando"))
            return;
        poll.stop();
        view.close();
        stillOpen = view.isVisible();
        QTest::keyClick(&view, Qt::Key_Escape);
    });
    poll.start(5);
    child<QPushButton>(view, "cmdImpotar")->click();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(messages.texts().value(1), "Debera repetir la importación");
    other.release();
    EXPECT_TRUE(dump(local.db(), "productos", "id_producto").isEmpty());
    EXPECT_TRUE(view.isVisible());
    child<QPushButton>(view, "cdmSalir")->click();
    EXPECT_FALSE(view.isVisible());
}

TEST(ImportacionView, AFileThatIsNoDatabaseIsReportedAndChangesNothing) {
    TempDatabase local(true);
    QTemporaryDir dir;
    const QString notes = dir.filePath("notas.mdb");
    {
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("texto");
    }
    const QString dsn = dir.filePath("dosivant2.dsn");
    ASSERT_TRUE(import::writeDsn(dsn, dir.path(), notes));
    const QStringList before = dumpAll(local.db());
    ScriptedMessages messages;
    messages.planAnswer(msg::Yes);
    import::frmImportacion view(local.db(), nullptr, dsn);
    child<QPushButton>(view, "cmdImpotar")->click();
    EXPECT_EQ(messages.texts().value(1), "No se pudo abrir la base de datos remota");
    EXPECT_EQ(messages.shown().at(1).style, msg::Plain);
    EXPECT_FALSE(child<QPushButton>(view, "cmdImpotar")->isEnabled());
    EXPECT_EQ(dumpAll(local.db()), before);
}

TEST(ImportacionView, TheMainMenuOpensBothViews) {
    QStandardPaths::setTestModeEnabled(true);
    TempDatabase local;
    app::menu w(store::Database::openFile(local.path()));
    QStringList opened;
    widgets::ScopedModalRunner runner([&](QDialog& d) {
        opened << d.objectName();
        return int(QDialog::Rejected);
    });
    w.findChild<QAction*>("ImpDatos")->trigger();
    w.findChild<QAction*>("OrigenDatos")->trigger();
    EXPECT_EQ(opened, QStringList({"frmImportacion", "frmOrigendeDatos"}));
}
