// The kiosk session's start script around a stand-in display: started again
// after a failure, never doubled while the display's own restart runs its new
// copy, and done when the X display goes away.
#include "Instalado.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Instalado;

namespace {

void Escreve(const QString& p_Arquivo, const QString& p_Texto, bool p_Executavel = false)
{
    QFile arquivo(p_Arquivo);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(p_Texto.toUtf8());
    arquivo.close();
    if (p_Executavel)
        arquivo.setPermissions(QFileDevice::Permissions(0x7755));
}

} // namespace

TEST(Painel, ReiniciaAposFalhaSemDuplicarACopiaDoProprioReinicio)
{
    QTemporaryDir pasta;
    const QString programa = pasta.filePath("tavor_monitor_senha");
    ASSERT_TRUE(QFile::copy(TAVOR_PROGRAMA_FALSO, programa));
    QFile::setPermissions(programa, QFileDevice::Permissions(0x7755));
    ASSERT_TRUE(QFile::copy(QString(TAVOR_DIR_FONTE) + "/instalacao/painel/tavor_painel", pasta.filePath("tavor_painel")));
    Escreve(pasta.filePath("plano"), "falha\nreinicia\nencerra\nfim\n");

    // The X tools the script calls, recording what they were asked.
    const QString ferramentas = pasta.filePath("ferramentas");
    QDir().mkpath(ferramentas);
    const QString diario = pasta.filePath("diario");
    Escreve(ferramentas + "/xset",
            "#!/bin/sh\n[ \"$1\" = q ] || echo \"xset $*\" >> '" + diario + "'\n[ \"$1\" = q ] && [ -e '"
                + pasta.filePath("fim") + "' ] && exit 1\nexit 0\n",
            true);
    Escreve(ferramentas + "/unclutter", "#!/bin/sh\necho \"unclutter $*\" >> '" + diario + "'\n", true);

    QProcessEnvironment ambiente = AmbienteLimpo();
    ambiente.insert("PATH", ferramentas + ":" + ambiente.value("PATH"));
    ambiente.insert("TAVOR_PAINEL_PAUSA", "1");
    ambiente.insert("TAVOR_PAINEL_CARENCIA", "2");
    const TSaidaProcesso r = Executa(pasta.filePath("tavor_painel"), {}, ambiente, 60000);
    EXPECT_EQ(r.Codigo, 0) << r.Erros.toStdString();

    QFile arquivo(diario);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    QStringList linhas = QString::fromUtf8(arquivo.readAll()).split('\n', Qt::SkipEmptyParts);
    // unclutter runs beside the loop: its line may come anywhere after xset's.
    EXPECT_EQ(linhas.removeAll("unclutter -idle 3"), 1);
    EXPECT_EQ(linhas, (QStringList{"xset s off", "xset s noblank", "xset -dpms", "inicio", "inicio", "copia inicio",
                                   "copia fim", "inicio", "inicio"}));
    EXPECT_TRUE(r.Erros.contains("the display ended with status 3: starting it again in 1 s")) << r.Erros.toStdString();
    EXPECT_EQ(r.Erros.count("the display ended without starting a new copy: starting it again"), 2)
        << r.Erros.toStdString();
    EXPECT_TRUE(r.Erros.contains("the X display is gone: the session ends")) << r.Erros.toStdString();
}
