// Signatures and keys, the check that a file runs on this machine, and the
// check of an unpacked release.
#include "ComumAtualizacao.h"
#include "update/untAssinatura.h"
#include "update/untExecutavel.h"
#include "update/untLiberacao.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ComumAtualizacao;

// A signature verifies only against the same bytes and the public half of the same pair. A flipped
// bit at byte 100, one appended byte, the other pair's key or signature, a shortened signature and
// an empty key are all refused. Signing with a public key yields empty bytes.
TEST(Assinatura, ConfereSoOsMesmosBytesComAChaveDoPar)
{
    const TParChaves par = GeraParChaves();
    const TParChaves outro = GeraParChaves();
    ASSERT_EQ(par.Publica.size(), TamanhoChavePublica);
    ASSERT_EQ(par.Secreta.size(), TamanhoChaveSecreta);
    // /bin/true serves as real binary data long enough to have a byte at index 100.
    const QByteArray dados = LeArquivo("/bin/true");
    const QByteArray assinatura = Assina(dados, par.Secreta);
    ASSERT_EQ(assinatura.size(), TamanhoAssinatura);
    EXPECT_TRUE(AssinaturaConfere(dados, assinatura, par.Publica));

    QByteArray alterado = dados;
    alterado[100] = char(alterado[100] ^ 1);
    EXPECT_FALSE(AssinaturaConfere(alterado, assinatura, par.Publica));
    EXPECT_FALSE(AssinaturaConfere(dados + "x", assinatura, par.Publica));
    EXPECT_FALSE(AssinaturaConfere(dados, assinatura, outro.Publica));
    EXPECT_FALSE(AssinaturaConfere(dados, Assina(dados, outro.Secreta), par.Publica));
    EXPECT_FALSE(AssinaturaConfere(dados, assinatura.left(63), par.Publica));
    EXPECT_FALSE(AssinaturaConfere(dados, assinatura, QByteArray()));
    EXPECT_TRUE(Assina(dados, par.Publica).isEmpty()) << "a public key cannot sign";
}

TEST(Assinatura, ArquivosDeChave)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("chave");
    const TParChaves par = GeraParChaves();
    QString erro;
    ASSERT_TRUE(GravaParChaves(arquivo, par, erro)) << erro.toStdString();
    EXPECT_EQ(QFileInfo(arquivo).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(QFileInfo(arquivo).permissions() & 0x00FF, QFileDevice::Permissions());
    EXPECT_EQ(LeArquivo(arquivo + ".pub"), par.Publica.toHex() + "\n");
    EXPECT_EQ(LeChave(arquivo, TamanhoChaveSecreta, erro), par.Secreta);
    EXPECT_EQ(LeChave(arquivo + ".pub", TamanhoChavePublica, erro), par.Publica);

    // Never over an existing pair, nor half of one.
    EXPECT_FALSE(GravaParChaves(arquivo, GeraParChaves(), erro));
    EXPECT_EQ(LeChave(arquivo, TamanhoChaveSecreta, erro), par.Secreta);
    QFile::remove(arquivo);
    // After the secret file is removed, the .pub file still exists, so writing is refused again
    // and no secret file appears.
    EXPECT_FALSE(GravaParChaves(arquivo, GeraParChaves(), erro));
    EXPECT_FALSE(QFile::exists(arquivo));

    // Each bad content gives empty bytes and a message: text too short, the public key's hex (the
    // wrong length for a secret key), non-hex text and an empty file.
    for (const QByteArray& conteudo : {QByteArray("abc"), par.Publica.toHex(), QByteArray(128, 'z'), QByteArray()}) {
        GravaArquivo(pasta.filePath("ruim"), conteudo);
        erro.clear();
        EXPECT_TRUE(LeChave(pasta.filePath("ruim"), TamanhoChaveSecreta, erro).isEmpty()) << conteudo.constData();
        EXPECT_FALSE(erro.isEmpty());
    }
    EXPECT_TRUE(LeChave(pasta.filePath("nao_existe"), TamanhoChavePublica, erro).isEmpty());
}

TEST(ExecutavelDestaMaquina, FormatosEArquiteturas)
{
    // The first 64 bytes of /bin/true act as a header in this machine's own ELF format. com
    // returns a copy with bytes overwritten from a given position.
    const QByteArray proprio = LeArquivo("/bin/true").left(64);
    auto com = [&](int p_Posicao, std::initializer_list<int> p_Bytes) {
        QByteArray cabecalho = proprio;
        int i = p_Posicao;
        for (int byte : p_Bytes)
            cabecalho[i++] = char(byte);
        return cabecalho;
    };
    // ELF identification byte 5 is the data encoding, where 1 means least significant byte first.
    // Byte 4 is the class. Offsets 16 and 18 hold the two-byte object type and machine fields in
    // the header's own byte order, so the relocatable case writes 1 in that order.
    const bool menorPrimeiro = proprio[5] == 1;
    struct Caso { const char* nome; QByteArray inicio; bool aceito; const char* motivo; };
    const QList<Caso> casos = {
        {"programa desta máquina", proprio, true, ""},
        {"texto", "#!/bin/sh\necho oi\n", false, "não é um programa"},
        {"vazio", QByteArray(), false, "não é um programa"},
        {"outra arquitetura", com(18, {0x28, 0x00}) /* ARM */, false, "outra arquitetura"},
        {"outra classe", com(4, {proprio[4] == 2 ? 1 : 2}), false, "outra arquitetura"},
        {"outra ordem de bytes", com(5, {menorPrimeiro ? 2 : 1}), false, "outra arquitetura"},
        {"objeto relocável", menorPrimeiro ? com(16, {1, 0}) : com(16, {0, 1}), false, "não é um programa"},
        {"cabeçalho cortado", proprio.left(12), false, "não é um programa"},
    };
    for (const Caso& c : casos) {
        QString motivo;
        EXPECT_EQ(ExecutavelDestaMaquina(c.inicio, motivo), c.aceito) << c.nome;
        // The accepted case expects an empty reason, which any message contains.
        EXPECT_TRUE(motivo.contains(c.motivo)) << c.nome << ": " << motivo.toStdString();
    }
}

TEST(VerificaLiberacao, ExecutavelAssinaturaChaveEVersao)
{
    const TParChaves par = GeraParChaves();
    const TParChaves outro = GeraParChaves();
    const QByteArray programa = ProgramaComVersao("1.0.0.2");
    QByteArray alterado = programa;
    // One bit changed at byte 200 makes the program differ from the bytes that were signed.
    alterado[200] = char(alterado[200] ^ 0x40);
    const QByteArray assinatura = Assina(programa, par.Secreta);
    const auto assinado = [&](const QByteArray& p_Dados) -> QByteArray { return Assina(p_Dados, par.Secreta); };
    struct Arquivo { const char* nome; QByteArray dados; };
    struct Caso
    {
        const char* caso;
        QList<Arquivo> arquivos;
        QByteArray chave;
        const char* registrada;
        const char* atual;
        const char* erro; // empty: accepted
    };
    const QList<Caso> casos = {
        {"assinada", {{"Tavor_Monitor_Senha", programa}, {"TAVOR_MONITOR_SENHA.SIG", assinatura}}, par.Publica,
         "1.0.0.2", "1.0.0.1", ""},
        {"programa sem chave no executável", {{"tavor_monitor_senha", programa}, {"tavor_monitor_senha.sig", assinatura}},
         {}, "1.0.0.2", "1.0.0.1", "não tem a chave pública"},
        {"sem assinatura", {{"tavor_monitor_senha", programa}}, par.Publica, "1.0.0.2", "1.0.0.1",
         "não contém a assinatura"},
        {"sem o programa", {{"outro", programa}}, par.Publica, "1.0.0.2", "1.0.0.1",
         "não contém o programa tavor_monitor_senha"},
        {"não é ELF", {{"tavor_monitor_senha", "#!/bin/sh\n"}, {"tavor_monitor_senha.sig", assinado("#!/bin/sh\n")}},
         par.Publica, "1.0.0.2", "1.0.0.1", "não é um programa"},
        {"programa alterado", {{"tavor_monitor_senha", alterado}, {"tavor_monitor_senha.sig", assinatura}},
         par.Publica, "1.0.0.2", "1.0.0.1", "não confere"},
        {"outra chave", {{"tavor_monitor_senha", programa}, {"tavor_monitor_senha.sig", Assina(programa, outro.Secreta)}},
         par.Publica, "1.0.0.2", "1.0.0.1", "não confere"},
        {"assinatura vazia", {{"tavor_monitor_senha", programa}, {"tavor_monitor_senha.sig", ""}}, par.Publica,
         "1.0.0.2", "1.0.0.1", "não confere"},
        {"marcador diferente da versão registrada",
         {{"tavor_monitor_senha", programa}, {"tavor_monitor_senha.sig", assinatura}}, par.Publica, "1.0.0.9",
         "1.0.0.1", "é a versão 1.0.0.2, não a versão registrada 1.0.0.9"},
        {"não é mais nova do que a em execução",
         {{"tavor_monitor_senha", programa}, {"tavor_monitor_senha.sig", assinatura}}, par.Publica, "1.0.0.2",
         "1.0.0.2", "não é mais novo"},
        {"sem marcador", {{"tavor_monitor_senha", LeArquivo("/bin/true")}, {"tavor_monitor_senha.sig", assinado(LeArquivo("/bin/true"))}},
         par.Publica, "1.0.0.2", "1.0.0.1", "é a versão 0.0.0.0"},
    };
    for (const Caso& c : casos) {
        QTemporaryDir pasta;
        QStringList nomes;
        for (const Arquivo& a : c.arquivos) {
            GravaArquivo(pasta.filePath(a.nome), a.dados);
            nomes << a.nome;
        }
        const TLiberacao liberacao =
            VerificaLiberacao(pasta.path(), nomes, {"tavor_monitor_senha", c.chave, c.registrada, c.atual});
        EXPECT_EQ(liberacao.Ok(), QString(c.erro).isEmpty()) << c.caso << ": " << liberacao.Erro.toStdString();
        EXPECT_TRUE(liberacao.Erro.contains(c.erro)) << c.caso << ": " << liberacao.Erro.toStdString();
        // On success, Executavel is the program entry's name as written in the folder, capitals
        // included.
        if (liberacao.Ok())
            EXPECT_EQ(liberacao.Executavel, c.arquivos.front().nome) << c.caso;
    }
}
