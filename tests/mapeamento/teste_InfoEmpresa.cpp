/*
 * Checks how TInfoEmpresa::GetInfoEmpresa fills its shared instance from the ROZERERO row and its
 * city, and how TRozereroCTR objects write the two logo columns back. Each test prepares the
 * database through Conexao, from the demo script, the Cartorio insert or direct UPDATEs. It then
 * reads the instance's fields, the messages the relator received and the log. TInfoEmpresa is one
 * instance shared by all reads, so a case that expects a field to be cleared first fills it with a
 * leftover value, which makes stale data from an earlier read visible.
 */
#include "AmbienteMapeamento.h"

#include "mapping/untInfoEmpresa.h"
#include "mapping/untRozereroCTR.h"

#include <QBuffer>
#include <QFile>

#include <zip.h>

namespace {

// Inserts one ROZERERO row with code 1. %1 is filled by QString::arg with the CODCIDADE value,
// NULL or a city code. The doubled quote is SQL escaping, so the stored name reads Ofício D'Oeste,
// as the tests expect.
const char* const Cartorio =
    "INSERT INTO ROZERERO (CODROZERERO, NOME, CNPJ, ENDERECO, NUMEROPREDIO, BAIRRO, CEP, TITULAR, CARGOTITULAR, "
    "OFICIALEMEXERCICIO, OFICIONOTAS, REGISTROIMOVEIS, REGISTROTITULOS, REGISTROCIVIL, PROTESTO, CODSERVENTIA, "
    "CODCIDADE) VALUES (1, 'Ofício D''Oeste', '11222333000181', 'R', '1', 'B', '1', 'T', 'C', 'T', 'S', 'N', 'N', "
    "'N', 'N', '123456', %1)";

// Encodes a solid red picture of the given size in the Qt image format named by p_Formato and
// returns the file bytes. Distinct sizes let a test tell which source a loaded logo came from, for
// example 20×10 for the JPEG and 7×5 for the bitmap.
QByteArray Imagem(const char* p_Formato, int p_Largura = 12, int p_Altura = 8)
{
    QImage imagem(p_Largura, p_Altura, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, p_Formato);
    return bytes;
}

// A ZIP archive in memory with the given entries.
QByteArray Zip(const std::vector<std::pair<const char*, QByteArray>>& p_Entradas)
{
    QByteArray arquivo;
    zip_error_t erro;
    zip_error_init(&erro);
    // The archive is built in an empty memory source. zip_source_keep adds a reference so the
    // source outlives zip_close, which would otherwise free it, and the finished archive can be
    // read back from it.
    zip_source_t* fonte = zip_source_buffer_create(nullptr, 0, 0, &erro);
    zip_source_keep(fonte);
    zip_t* zip = zip_open_from_source(fonte, ZIP_TRUNCATE, &erro);
    // zip_source_buffer is given freep 0, so it references each entry's bytes without taking
    // ownership; p_Entradas must stay alive until zip_close writes the archive. ZIP_FL_OVERWRITE
    // makes a repeated name replace the earlier entry.
    for (const auto& [nome, dados] : p_Entradas)
        zip_file_add(zip, nome, zip_source_buffer(zip, dados.constData(), zip_uint64_t(dados.size()), 0),
                     ZIP_FL_OVERWRITE);
    zip_close(zip);
    // After closing, the source holds the finished archive. It is opened, its size is found by
    // seeking to the end, and it is read whole into arquivo from the start.
    zip_source_open(fonte);
    zip_source_seek(fonte, 0, SEEK_END);
    const zip_int64_t tamanho = zip_source_tell(fonte);
    zip_source_seek(fonte, 0, SEEK_SET);
    arquivo.resize(qsizetype(tamanho));
    zip_source_read(fonte, arquivo.data(), zip_uint64_t(tamanho));
    zip_source_close(fonte);
    // Drops the reference taken by zip_source_keep.
    zip_source_free(fonte);
    zip_error_fini(&erro);
    return arquivo;
}

} // namespace

class InfoEmpresa : public AmbienteMapeamento
{
protected:
    // Each call returns the same instance, so fields set by one GetInfoEmpresa stay visible to
    // later cases.
    TInfoEmpresa& Empresa() { return TInfoEmpresa::GetInstance(); }
    void GravaLogo(const char* p_Coluna, const QByteArray& p_Bytes)
    {
        // Writes p_Bytes as a hex blob literal into that column of every ROZERERO row, so the
        // stored bytes are exactly the given ones; bytes 0x41 0x42 become x'4142'.
        Conexao->Executa(QString("UPDATE ROZERERO SET %1 = x'%2'").arg(p_Coluna, QString::fromLatin1(p_Bytes.toHex())));
    }
};

TEST_F(InfoEmpresa, EscritorioDaDemonstracao)
{
    QFile demo(QString(TAVOR_DIR_FONTE) + "/db/demo.sql");
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    // isql reports a failing statement in its output rather than stopping, so the output is
    // searched for the failure text.
    const QString saida = BancoTeste::Isql(Banco, QString::fromUtf8(demo.readAll()));
    ASSERT_FALSE(saida.contains("Statement failed")) << saida.toStdString();
    Empresa().GetInfoEmpresa();
    EXPECT_EQ(Empresa().Nome, QString("1º Tabelionato de Notas de São José"));
    EXPECT_EQ(Empresa().Empresa, Empresa().Nome);
    EXPECT_EQ(Empresa().CNPJ, "12345678000195");
    EXPECT_EQ(Empresa().CIDADE, QString("SÃO JOSÉ DOS CAMPOS"));
    EXPECT_EQ(Empresa().ESTADO, "SP");
    EXPECT_EQ(Empresa().CODIBGE, "3549904");
    EXPECT_EQ(Empresa().CODCIDADE, 1);
    EXPECT_EQ(Empresa().TITULAR, QString("Maria da Conceição Araújo"));
    EXPECT_EQ(Empresa().CODSERVENTIA, "123456");
    // The test expects the demo logo to decode to 96×48 and LOGOREL to give a null image, both
    // without any message.
    EXPECT_EQ(Empresa().LOGOTIPO.size(), QSize(96, 48));
    EXPECT_TRUE(Empresa().LOGOREL.isNull());
    EXPECT_TRUE(MensagensRecebidas().empty());
}

TEST_F(InfoEmpresa, CidadeAusenteOuPerdida)
{
    // The cases run in order on the same database, and each builds on the previous one's
    // preparation. They go from no row, to a row with no city, to a city code with no CIDADE row
    // (the foreign key is dropped to allow it), and finally to that city inserted.
    const struct
    {
        const char* Caso;
        QStringList Preparo;
        QString Nome, Cidade, Estado;
    } casos[] = {
        {"sem cartório", {}, "", "", ""},
        {"cartório sem cidade", {QString(Cartorio).arg("NULL")}, "Ofício D'Oeste", "", ""},
        {"cidade que não existe",
         {"ALTER TABLE ROZERERO DROP CONSTRAINT FK_ROZERERO_CIDADE", "UPDATE ROZERERO SET CODCIDADE = 77"},
         "Ofício D'Oeste", "", ""},
        {"cidade completa",
         {"INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO, CODIBGE, PAIS) VALUES (77, 'Dourados', 'MS', '500370299', "
          "'BRASIL')"},
         "Ofício D'Oeste", "Dourados", "MS"},
    };
    for (const auto& caso : casos) {
        for (const QString& comando : caso.Preparo)
            Conexao->Executa(comando);
        // The leftover value shows whether GetInfoEmpresa clears the city when none is found,
        // instead of keeping the previous read.
        Empresa().CIDADE = "sobra de antes";
        Empresa().GetInfoEmpresa();
        EXPECT_EQ(Empresa().Nome, caso.Nome) << caso.Caso;
        EXPECT_EQ(Empresa().CIDADE, caso.Cidade) << caso.Caso;
        EXPECT_EQ(Empresa().ESTADO, caso.Estado) << caso.Caso;
    }
    // The last case stored the nine-character code 500370299, and the instance keeps 5003702.
    EXPECT_EQ(Empresa().CODIBGE, "5003702"); // its first seven characters
    EXPECT_TRUE(MensagensRecebidas().empty());
}

TEST_F(InfoEmpresa, LogosEmCadaForma)
{
    Conexao->Executa(QString(Cartorio).arg("NULL"));
    const QByteArray jpeg = Imagem("JPG", 20, 10);
    const QByteArray bmp = Imagem("BMP", 7, 5);
    // The ZIP cases show three things. The entry is found whatever its folder or letter case. A
    // JPG entry wins over a BMP one even when stored second. An archive without a picture gives no
    // image and no message, while bytes that do not decode give exactly one message.
    const struct
    {
        const char* Caso;
        QByteArray Bytes;
        QSize Tamanho; // empty: no picture
        bool Falha;    // reported as unreadable
    } casos[] = {
        {"JPEG", jpeg, {20, 10}, false},
        {"bitmap", bmp, {7, 5}, false},
        {"PNG", Imagem("PNG", 3, 4), {3, 4}, false},
        {"ZIP com FOTO.JPG", Zip({{"FOTO.JPG", jpeg}}), {20, 10}, false},
        {"ZIP com pasta e minúsculas", Zip({{"logos/foto.bmp", bmp}}), {7, 5}, false},
        {"ZIP com as três, JPG primeiro", Zip({{"FOTO.BMP", bmp}, {"FOTO.JPG", jpeg}}), {20, 10}, false},
        {"ZIP sem foto", Zip({{"LEIAME.TXT", "texto"}}), {}, false},
        {"texto qualquer", "isto não é uma imagem", {}, true},
        {"ZIP com foto ilegível", Zip({{"FOTO.JPEG", "nada"}}), {}, true},
    };
    for (const auto& caso : casos) {
        // Clears earlier messages so each case counts only its own.
        Relator->Limpa();
        GravaLogo("LOGOTIPO", caso.Bytes);
        // LOGOREL always holds the 20×10 JPEG, so the check below proves a bad LOGOTIPO does not
        // stop the second logo from loading.
        GravaLogo("LOGOREL", jpeg);
        Empresa().GetInfoEmpresa();
        if (caso.Tamanho.isEmpty())
            EXPECT_TRUE(Empresa().LOGOTIPO.isNull()) << caso.Caso;
        else
            EXPECT_EQ(Empresa().LOGOTIPO.size(), caso.Tamanho) << caso.Caso;
        // The other logo is loaded whatever became of the first.
        EXPECT_EQ(Empresa().LOGOREL.size(), QSize(20, 10)) << caso.Caso;
        EXPECT_EQ(Empresa().Nome, QString("Ofício D'Oeste"));
        const auto mensagens = MensagensRecebidas();
        // An unreadable logo gives one message, number 0, with a positive wait, plus a log line
        // naming table and column.
        ASSERT_EQ(mensagens.size(), caso.Falha ? 1u : 0u) << caso.Caso;
        if (caso.Falha) {
            EXPECT_EQ(mensagens[0].Numero, 0);
            EXPECT_EQ(mensagens[0].Texto, QString("Falha na descompactação do arquivo"));
            EXPECT_GT(mensagens[0].TempoEspera, 0); // closes by itself on the display
            EXPECT_TRUE(Log().contains("Falha na descompactação do arquivo: ROZERERO.LOGOTIPO"));
        }
    }
}

TEST_F(InfoEmpresa, SemServidorNaoHaCartorio)
{
    // With the global connection removed the read must throw Exception. The pointer is put back
    // afterwards so later tests reach the database again.
    TLocalConnection* anterior = gv_LocalConnection;
    gv_LocalConnection = nullptr;
    EXPECT_THROW(Empresa().GetInfoEmpresa(), Exception);
    gv_LocalConnection = anterior;
}

TEST_F(InfoEmpresa, LogoSoEGravadoQuandoMudaENosSeusBytes)
{
    // The row is given a CPFTITULAR that passes the check-digit rule (52998224725 is a valid case
    // in the CPF table), so it carries a valid CPF when saved.
    Conexao->Executa(QStringList{QString(Cartorio).arg("NULL"), "UPDATE ROZERERO SET CPFTITULAR = '52998224725'"});
    const QByteArray jpeg = Imagem("JPG", 20, 10);
    const struct
    {
        const char* Caso;
        QByteArray Bytes;
    } casos[] = {
        {"JPEG", jpeg},
        {"bitmap", Imagem("BMP", 7, 5)},
        {"ZIP com FOTO.JPG", Zip({{"FOTO.JPG", jpeg}})},
        {"ilegível", "isto não é uma imagem"},
    };
    // Another column saved, with the old-value copy and without: the logos
    // stay byte for byte as they were stored.
    for (const auto& caso : casos)
        for (const bool comCopia : {true, false}) {
            GravaLogo("LOGOTIPO", caso.Bytes);
            GravaLogo("LOGOREL", caso.Bytes);
            // Rereading after each store makes the loaded object start from exactly the bytes just
            // written.
            auto lida = TRozereroCTR::CarregaObjeto("1");
            ASSERT_NE(lida, nullptr);
            // copia is taken before NOME changes, so it differs from lida only in NOME.
            const std::shared_ptr<TModel> copia = TModel::CopyObject(*lida);
            lida->NOME = comCopia ? "Com cópia" : "Sem cópia";
            Relator->Limpa();
            // Only NOME changed, so both logo columns must come back unchanged. That includes the
            // unreadable bytes, which loaded as no picture.
            ASSERT_TRUE(TModel::UpdateDireto(*lida, true, true, comCopia ? copia.get() : nullptr)) << caso.Caso;
            const TResultado linha = Conexao->Consulta("SELECT LOGOTIPO, LOGOREL, NOME FROM ROZERERO");
            EXPECT_EQ(linha.Linhas[0][0].toByteArray(), caso.Bytes) << caso.Caso << " " << comCopia;
            EXPECT_EQ(linha.Linhas[0][1].toByteArray(), caso.Bytes) << caso.Caso << " " << comCopia;
            EXPECT_EQ(linha.Linhas[0][2].toString(), lida->NOME);
            EXPECT_TRUE(MensagensRecebidas().empty()) << caso.Caso;
        }

    // A new logo goes in the bytes it was given, or as PNG when given as a picture.
    auto lida = TRozereroCTR::CarregaObjeto("1");
    const QByteArray bmp = Imagem("BMP", 9, 3);
    // DefineImagem refuses bytes that do not decode and accepts the bitmap. The accepted bytes are
    // then stored as given, not re-encoded.
    EXPECT_FALSE(lida->DefineImagem("LOGOTIPO", "nada"));
    ASSERT_TRUE(lida->DefineImagem("LOGOTIPO", bmp));
    // LOGOREL is set as a QImage with no source bytes, so it is written as PNG (the signature
    // check below) and reads back as 5×5.
    lida->LOGOREL = QImage(5, 5, QImage::Format_RGB32);
    lida->LOGOREL.fill(Qt::green);
    ASSERT_TRUE(TModel::UpdateDireto(*lida, true, true, TModel::CopyObject(*lida).get()));
    const TResultado linha = Conexao->Consulta("SELECT LOGOTIPO, LOGOREL FROM ROZERERO");
    EXPECT_EQ(linha.Linhas[0][0].toByteArray(), bmp);
    EXPECT_TRUE(linha.Linhas[0][1].toByteArray().startsWith("\x89PNG"));
    EXPECT_EQ(TRozereroCTR::CarregaObjeto("1")->LOGOREL.size(), QSize(5, 5));
}
