// One QApplication for the whole test program, offscreen unless told otherwise.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "comum/AplicacaoTeste.h"
#include "platform/TrabalhoAParte.h"

#include <cstdio>
#include <cstdlib>

std::atomic<int> EncerramentosNoLaco{0};

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The embedded engine's lock files in a folder of the build, not in the
    // machine's shared one (which its Firebird service owns).
    if (!qEnvironmentVariableIsSet("FIREBIRD_LOCK")) {
        QDir().mkpath(TAVOR_TRAVAS_TESTE);
        qputenv("FIREBIRD_LOCK", TAVOR_TRAVAS_TESTE);
    }
    // The tests' Firebird root, whose client never turns to the machine's
    // own server.
    if (!qEnvironmentVariableIsSet("FIREBIRD"))
        qputenv("FIREBIRD", TAVOR_RAIZ_FIREBIRD_TESTE);
    // A private folder of this test program's own: the displays it starts
    // take their single-instance lock there, never meeting those of another
    // test program (or of the user's session) running at the same time.
    QTemporaryDir execucao;
    QFile::setPermissions(execucao.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(execucao.path()));
    TAplicacaoTeste aplicacao(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int resultado = RUN_ALL_TESTS();
    // As the program ends: the connections' ends still running on threads of
    // their own get a moment, then no teardown, which would unload the
    // Firebird library under them.
    EsperaTrabalhoAParte(5000);
    execucao.remove();
    std::fflush(nullptr);
    std::_Exit(resultado);
}
