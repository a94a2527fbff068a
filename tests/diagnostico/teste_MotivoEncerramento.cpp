// The kiosk session's word on why it ended the previous copy: logged once at
// the next start, then gone.
#include "comum/SistemaTeste.h"
#include "diagnostics/untMotivoEncerramento.h"
#include "platform/ScriptPrivado.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class MotivoEncerramento : public ::testing::Test
{
protected:
    QString Log() const
    {
        QFile arquivo(Programa.filePath("LOG/Log_" + QDate::currentDate().toString("ddMMyyyy") + ".txt"));
        arquivo.open(QIODevice::ReadOnly);
        return QString::fromLatin1(arquivo.readAll());
    }
    QString Arquivo() const { return Privada.filePath(NomeMotivoEncerramento); }
    void Escreve(const QByteArray& p_Conteudo)
    {
        QFile arquivo(Arquivo());
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write(p_Conteudo);
    }

    QTemporaryDir Programa;
    QTemporaryDir Privada;
    TSistemaInstalado Sistema{Programa.path()};
};

} // namespace

TEST_F(MotivoEncerramento, LinhaDaSessaoRegistradaEArquivoRemovido)
{
    const struct
    {
        QByteArray Conteudo;
        QString Registrado;
    } casos[] = {
        // One UTF-8 line, as the session writes it.
        {"a janela não respondeu por 30 s (processo 4242): encerrada com SIGKILL\n",
         "a janela não respondeu por 30 s (processo 4242): encerrada com SIGKILL"},
        // Line ends of another system, and more than one line: the first.
        {"travada\r\nsegunda linha\n", "travada"},
        // Control characters would break the log's line layout.
        {"sem\x1b[31m resposta\x07", "sem[31m resposta"},
        // An empty file still says that the session ended the copy.
        {"", ""},
    };
    for (const auto& caso : casos) {
        ASSERT_NO_FATAL_FAILURE(Escreve(caso.Conteudo));
        const std::optional<QString> motivo = RegistraMotivoEncerramentoAnterior(Privada.path());
        ASSERT_TRUE(motivo.has_value()) << caso.Conteudo.toStdString();
        EXPECT_EQ(*motivo, caso.Registrado);
        EXPECT_TRUE(Log().contains("  Cópia anterior encerrada pela sessão: " + caso.Registrado + "\r\n"))
            << Log().toStdString();
        EXPECT_FALSE(QFile::exists(Arquivo())) << "removed: the next start does not tell it again";
    }
    // No file: nothing is logged.
    const QString antes = Log();
    EXPECT_FALSE(RegistraMotivoEncerramentoAnterior(Privada.path()).has_value());
    EXPECT_FALSE(RegistraMotivoEncerramentoAnterior(QString()).has_value());
    EXPECT_EQ(Log(), antes);
}
