/*
 * Tests the office (TRozereroCTR), city and version controllers against the test database.
 * Descriptions are checked against Qt properties, and each controller makes a round trip through
 * InsertDireto, CarregaObjeto and Excluir. Values are trimmed, cut, aligned and reduced to digits
 * before writing. Rules refuse saves with given message numbers, new records get defaults and
 * keys, and an update writes only what changed. UpdateDireto with its third argument false leaves
 * its statement in TModel's shared script, which GravaScriptNoBanco then runs.
 */
#include "AmbienteMapeamento.h"
#include "EntidadeTeste.h"

#include "mapping/untCidadeCTR.h"
#include "mapping/untImagemBlob.h"
#include "mapping/untRozereroCTR.h"
#include "mapping/untUC_VersaoCTR.h"

#include <QMetaProperty>
#include <QPainter>

#include <functional>

namespace {

// The separator that follows each statement in the script, as the expected text in
// AtualizacaoSoDoQueMudou shows. Values below carry it to check that a value holding it comes back
// whole.
const QString Sep = " |#|@|*|";

// Builds a city with Cidade and puts it on the heap.
template <typename... A>
std::unique_ptr<TCidadeCTR> NovaCidade(A&&... p_Colunas)
{
    return std::make_unique<TCidadeCTR>(Cidade(std::forward<A>(p_Colunas)...));
}

// An office with every required column filled and valid numbers.
std::unique_ptr<TRozereroCTR> Rozerero()
{
    auto r = std::make_unique<TRozereroCTR>();
    r->CODROZERERO = 1;
    r->NOME = "Cartório do 1º Ofício";
    r->CNPJ = "11222333000181";
    r->ENDERECO = "Rua das Flores";
    r->NUMEROPREDIO = "10";
    r->BAIRRO = "Centro";
    r->CEP = "79002000";
    r->CPFTITULAR = "52998224725";
    r->TITULAR = "Ana";
    r->CARGOTITULAR = "Tabeliã";
    r->OFICIALEMEXERCICIO = "T";
    r->OFICIONOTAS = "S";
    r->REGISTROIMOVEIS = "N";
    r->REGISTROTITULOS = "N";
    r->REGISTROCIVIL = "S";
    r->PROTESTO = "N";
    r->CODSERVENTIA = "123456";
    return r;
}

// Draws a dark blue picture with a yellow rectangle half its size. With p_Ruido, each pixel takes
// 24 bits from a linear congruential step on a fixed seed, so the picture is large yet the same on
// every run.
QImage Quadro(int p_Largura, int p_Altura, bool p_Ruido)
{
    QImage imagem(p_Largura, p_Altura, QImage::Format_RGB32);
    imagem.fill(Qt::darkBlue);
    QPainter pintor(&imagem);
    pintor.fillRect(2, 2, p_Largura / 2, p_Altura / 2, Qt::yellow);
    quint32 semente = 12345;
    if (p_Ruido) // pixels that do not compress, so that the picture is large
        for (int y = 0; y < p_Altura; ++y)
            for (int x = 0; x < p_Largura; ++x) {
                semente = semente * 1664525u + 1013904223u;
                imagem.setPixel(x, y, semente >> 8);
            }
    return imagem;
}

} // namespace

class Controladores : public AmbienteMapeamento
{
};

// Each described column is a property of the matching kind, and each list
// role names a list property.
TEST(DescricaoDasEntidades, ColunasSaoPropriedades)
{
    const std::vector<std::shared_ptr<TModel>> entidades{std::make_shared<TRozereroCTR>(),
                                                         std::make_shared<TCidadeCTR>(),
                                                         std::make_shared<TUC_VersaoCTR>()};
    for (const auto& entidade : entidades) {
        const TDescricaoEntidade& d = entidade->Descricao();
        ASSERT_NE(d.Tabela, nullptr);
        ASSERT_NE(d.Generator, nullptr);
        const TCampo* chave = d.Campo(d.ChavePrimaria);
        ASSERT_NE(chave, nullptr) << d.Tabela;
        EXPECT_TRUE(chave->Chave());
        for (const TCampo& campo : d.Campos) {
            const int tipo = entidade->TipoPropriedade(campo.Nome()).id();
            switch (campo.TipoCampo()) {
            case TFieldType::ftInteger: EXPECT_EQ(tipo, QMetaType::Int) << d.Tabela << "." << campo.NomeLiteral(); break;
            case TFieldType::ftCurrency: EXPECT_EQ(tipo, QMetaType::Double) << campo.NomeLiteral(); break;
            case TFieldType::ftString:
            case TFieldType::ftMemo: EXPECT_EQ(tipo, QMetaType::QString) << campo.NomeLiteral(); break;
            case TFieldType::ftTypedBinary:
                EXPECT_TRUE(tipo == QMetaType::QImage || tipo == QMetaType::QByteArray) << campo.NomeLiteral();
                break;
            // Any other kind fails, so a new column kind needs its own case here.
            default: ADD_FAILURE() << "unexpected type for " << campo.NomeLiteral();
            }
            EXPECT_EQ(campo.CampoPesquisa(), campo.Nome());
            // The key flag must be set only on the primary key column and on any column named
            // VERSAO.
            EXPECT_EQ(campo.Chave(), campo.Nome() == QLatin1String(d.ChavePrimaria) || campo.Nome() == "VERSAO");
        }
        // A null list role is skipped.
        for (const char* lista : {d.ListaNulos, d.ListaNaoNulos, d.ListaNaoAtualizar}) {
            if (lista) {
                EXPECT_EQ(entidade->TipoPropriedade(lista).id(), QMetaType::QStringList) << lista;
            }
        }
    }
}

// Save, load, compare and delete, for each controller.
TEST_F(Controladores, IdaEVolta)
{
    // Module 1 is the version's UC_IDMODULO and city 1 is the full office's CODCIDADE; this seeded
    // city is why CIDADE counts one more row than the other tables.
    Conexao->Executa(QStringList{"INSERT INTO UC_MODULOS (UC_IDMODULO, NOMEEXECUTAVEL) VALUES (1, 'MODULO')",
                                 "INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO, CODIBGE, PAIS) VALUES (1, "
                                 "'Campo Grande', 'MS', '5002704', 'BRASIL')"});
    // Ten bytes are given with an explicit length so the NUL is kept, with quote characters and
    // 0xff among them, followed by the script separator. The version's ARQUIVO then checks that
    // binary data holding all of these survives.
    QByteArray arquivo = QByteArray("PK\x03\x04 '' \x00\xff", 10) + Sep.toLatin1();
    arquivo += QByteArray(70000, 'z'); // several binary literals joined

    struct TCaso
    {
        const char* Caso;
        std::function<std::unique_ptr<TModel>()> Cria;
        std::function<std::unique_ptr<TModel>()> Carrega;
        const char* Tabela;
    };
    const TCaso casos[] = {
        {"cartório completo",
         [] {
             auto r = Rozerero();
             r->CODIGO = "000001";
             // An apostrophe and the separator in one value exercise both quoting and the
             // splitting of the script.
             r->NOME = "Cartório D'Ávila" + Sep + "2º";
             r->GERENCIAEXECUTIVA = "12345";
             r->DDD = "67";
             r->TELEFONE = "33214567";
             r->FAX = "999998888";
             r->EMAIL = "cartorio@exemplo.com.br";
             r->SUBSTITUTO = "José";
             r->CARGOSUBSTITUTO = "Substituto";
             r->BANCO = "Banco do Brasil";
             r->AGENCIA = "1234-5";
             r->CONTACORRENTE = "99999-9";
             r->CODCIDADE = 1;
             r->LOGOTIPO = Quadro(40, 20, false);
             r->LOGOREL = Quadro(200, 120, true);
             EXPECT_GT(BytesImagemBlob(r->LOGOREL).size(), 32000); // more than one binary literal
             r->SALDO_LIVRO_DIARIO = 1234.5;
             return r;
         },
         [] { return TRozereroCTR::CarregaObjeto("1"); }, "ROZERERO"},
        {"cartório mínimo", [] { return Rozerero(); }, [] { return TRozereroCTR::CarregaObjeto("1"); }, "ROZERERO"},
        {"cidade do Brasil", [] { return NovaCidade(2, "Dourados", "MS", "5003702", "BRASIL", "9073"); },
         [] { return TCidadeCTR::CarregaObjeto("2"); }, "CIDADE"},
        {"cidade com apóstrofo e sem SIAFI",
         [] { return NovaCidade(3, "Santa Bárbara d'Oeste", "SP", "3545803", "BRASIL", ""); },
         [] { return TCidadeCTR::CarregaObjeto("3"); }, "CIDADE"},
        {"cidade no exterior", [] { return NovaCidade(4, "Rosario", "SF", "123", "ARGENTINA", ""); },
         [] { return TCidadeCTR::CarregaObjeto("4"); }, "CIDADE"},
        {"versão",
         [&] {
             auto v = std::make_unique<TUC_VersaoCTR>();
             v->ID_VERSAO = 7;
             v->UC_IDMODULO = 1;
             // Padded with blanks, yet CarregaObjeto("7") below must still find the row and
             // ObjetosIguais must hold.
             v->VERSAO = " 7 ";
             v->ARQUIVO = arquivo;
             return v;
         },
         [] { return TUC_VersaoCTR::CarregaObjeto("7"); }, "UC_VERSAO"},
    };
    for (const TCaso& caso : casos) {
        std::unique_ptr<TModel> entidade = caso.Cria();
        // Writes at once: the table count right after already shows the row.
        ASSERT_TRUE(TModel::InsertDireto(*entidade, true, true)) << caso.Caso;
        EXPECT_EQ(Contagem(caso.Tabela), caso.Tabela == QString("CIDADE") ? 2 : 1) << caso.Caso;
        std::unique_ptr<TModel> lida = caso.Carrega();
        ASSERT_NE(lida, nullptr) << caso.Caso;
        // Backed below by a column-by-column comparison, so a difference names the column that
        // differs.
        EXPECT_TRUE(TModel::ObjetosIguais(*entidade, *lida)) << caso.Caso;
        for (const TCampo& campo : lida->Descricao().Campos)
            EXPECT_EQ(lida->Valor(campo.Nome()), entidade->Valor(campo.Nome())) << caso.Caso << " " << campo.NomeLiteral();
        ASSERT_TRUE(TModel::Excluir(*lida, false, QString()));
        ASSERT_TRUE(TModel::GravaScriptNoBanco()) << caso.Caso;
        EXPECT_EQ(Contagem(caso.Tabela), caso.Tabela == QString("CIDADE") ? 1 : 0) << caso.Caso;
        // gtest evaluates the streamed text only when the check fails, so MensagensRecebidas()[0]
        // is read only when a message exists.
        EXPECT_TRUE(MensagensRecebidas().empty()) << caso.Caso << " " << MensagensRecebidas()[0].Texto.toStdString();
    }
}

TEST_F(Controladores, ValoresAjustadosAntesDeGravar)
{
    auto r = Rozerero();
    // Two blanks, 70 letters and two blanks make 74 characters; they are trimmed to 70, then cut
    // to the 60 the check below expects.
    r->NOME = "  " + QString(70, QChar(u'É')) + "  ";
    r->TELEFONE = "39210000";
    r->CNPJ = " 11222333000181 ";
    ASSERT_TRUE(TModel::InsertDireto(*r, true, true));
    const TResultado linha = Conexao->Consulta("SELECT NOME, TELEFONE, CNPJ, FAX, CODCIDADE FROM ROZERERO");
    EXPECT_EQ(linha.Linhas[0][0].toString(), QString(60, QChar(u'É'))); // trimmed, then cut to the column
    EXPECT_EQ(linha.Linhas[0][1].toString(), " 39210000");             // right-aligned to 9
    EXPECT_EQ(linha.Linhas[0][2].toString(), "11222333000181");
    // Rozerero sets no CODCIDADE, and the column is stored as NULL rather than a number.
    EXPECT_FALSE(linha.Linhas[0][4].isValid()); // no city: NULL

    // A city abroad keeps neither the typed state nor the typed code.
    int codigo = 10;
    // "Brasil" in mixed case is treated like "ARGENTINA": both come back with state "**" and code
    // 989999999, whatever was typed.
    for (const char* pais : {"ARGENTINA", "Brasil"}) {
        auto cidade = NovaCidade(codigo++, QString("Cidade ") + pais, "MS", "5002704", pais, "");
        ASSERT_TRUE(TModel::InsertDireto(*cidade, true, true)) << pais;
        const auto lida = TCidadeCTR::CarregaObjeto(QString::number(cidade->CODCIDADE));
        EXPECT_EQ(lida->ESTADO, "**");
        EXPECT_EQ(lida->CODIBGE, "989999999");
    }
}

TEST_F(Controladores, DocumentosGravadosSoComDigitos)
{
    // Typed with marks and blanks: checked, then stored as digits that pass
    // the same check when read back.
    auto r = Rozerero();
    r->CNPJ = "11.222.333/0001-81";
    r->CPFTITULAR = " 529.982.247-25 ";
    r->CODSERVENTIA = "12 34 56";
    ASSERT_TRUE(TModel::InsertDireto(*r, true, true));
    const TResultado linha = Conexao->Consulta("SELECT CNPJ, CPFTITULAR, CODSERVENTIA FROM ROZERERO");
    EXPECT_EQ(linha.Linhas[0][0].toString(), "11222333000181");
    EXPECT_EQ(linha.Linhas[0][1].toString(), "52998224725");
    EXPECT_EQ(linha.Linhas[0][2].toString(), "123456");
    auto lida = TRozereroCTR::CarregaObjeto("1");
    ASSERT_NE(lida, nullptr);
    // The loaded record, now digits only, goes through the same checks on update and must raise no
    // message.
    EXPECT_TRUE(TModel::UpdateDireto(*lida, true, true, nullptr));
    EXPECT_TRUE(MensagensRecebidas().empty()) << MensagensRecebidas()[0].Texto.toStdString();
}

// Each case spoils one field of the valid office and expects exactly one message: 100 for the
// CNPJ, 101 for the CPF, 108 for the serventia code, and 16 both for a name of blanks only and for
// a key of zero.
TEST_F(Controladores, RegrasDoCartorio)
{
    const struct
    {
        const char* Caso;
        std::function<void(TRozereroCTR&)> Altera;
        int Mensagem;
    } casos[] = {
        {"CNPJ errado", [](TRozereroCTR& r) { r.CNPJ = "11222333000182"; }, 100},
        {"CPF vazio", [](TRozereroCTR& r) { r.CPFTITULAR.clear(); }, 101},
        {"serventia curta", [](TRozereroCTR& r) { r.CODSERVENTIA = "12345"; }, 108},
        {"nome vazio", [](TRozereroCTR& r) { r.NOME = "   "; }, 16},
        {"sem código", [](TRozereroCTR& r) { r.CODROZERERO = 0; }, 16},
    };
    for (const auto& caso : casos) {
        Relator->Limpa();
        auto r = Rozerero();
        caso.Altera(*r);
        EXPECT_FALSE(TModel::InsertDireto(*r, true, true)) << caso.Caso;
        EXPECT_EQ(Numeros(), std::vector<int>{caso.Mensagem}) << caso.Caso;
        // A refused save leaves nothing in the script, and no case writes a row.
        EXPECT_EQ(TModel::RetornaScript(), "");
    }
    EXPECT_EQ(Contagem("ROZERERO"), 0);
}

// City 5, Dourados in MS, is saved first, and each case then expects exactly its listed message.
// That is 98 for the same name and state under another code, 111, 110 and 113 for the code and
// state cases, 96 for an inner blank and 16 for no name.
TEST_F(Controladores, RegrasDaCidade)
{
    ASSERT_TRUE(TModel::InsertDireto(*NovaCidade(5, "Dourados", "MS", "5003702", "BRASIL", ""), true, true));
    const struct
    {
        const char* Caso;
        std::unique_ptr<TCidadeCTR> Cidade;
        std::vector<int> Mensagens;
    } casos[] = {
        {"mesmo nome e estado com outro código", NovaCidade(6, "Dourados", "MS", "5003702", "BRASIL", ""), {98}},
        {"código de outro estado", NovaCidade(6, "Bonito", "MS", "3550308", "BRASIL", ""), {111}},
        {"código incompleto", NovaCidade(6, "Bonito", "MS", "50021", "BRASIL", ""), {110}},
        {"sem estado", NovaCidade(6, "Bonito", "", "5002159", "BRASIL", ""), {113}},
        // A code with an inner blank passes the check of its cleaned copy, not of itself.
        {"branco no código", NovaCidade(6, "Bonito", "MS", "5 002159", "BRASIL", ""), {96}},
        {"sem nome", NovaCidade(6, "", "MS", "5002159", "BRASIL", ""), {16}},
    };
    for (const auto& caso : casos) {
        Relator->Limpa();
        EXPECT_FALSE(TModel::InsertDireto(*caso.Cidade, true, true)) << caso.Caso;
        EXPECT_EQ(Numeros(), caso.Mensagens) << caso.Caso;
    }
    // The same city saved again under its own code passes.
    Relator->Limpa();
    // Blanks around the name and the city's own code 5: the repeated-name rule does not count the
    // city against itself, and the new SIAFI code is stored.
    auto mesma = NovaCidade(5, " Dourados ", "MS", "5003702", "BRASIL", "9073");
    EXPECT_TRUE(TModel::UpdateDireto(*mesma, true, true, nullptr));
    EXPECT_TRUE(MensagensRecebidas().empty());
    EXPECT_EQ(Conexao->Consulta("SELECT CODIGOSIAFI FROM CIDADE").Linhas[0][0].toString(), "9073");
}

TEST_F(Controladores, NovosRegistros)
{
    // On an empty table the first city gets key 1, with state MS and country BRASIL filled in.
    auto primeira = TCidadeCTR::NovoRegistro();
    EXPECT_EQ(primeira->CODCIDADE, 1);
    EXPECT_EQ(primeira->ESTADO, "MS");
    EXPECT_EQ(primeira->PAIS, "BRASIL");
    // Two new cities one after the other get two keys.
    primeira->CIDADE = "Bonito";
    primeira->CODIBGE = "5002159";
    ASSERT_TRUE(TModel::InsertDireto(*primeira, true, true));
    auto segunda = TCidadeCTR::NovoRegistro();
    segunda->CIDADE = "Corumbá";
    segunda->CODIBGE = "5003207";
    ASSERT_TRUE(TModel::InsertDireto(*segunda, true, true));
    EXPECT_NE(primeira->CODCIDADE, segunda->CODCIDADE);
    EXPECT_EQ(Contagem("CIDADE"), 2);
    // After keys 1 and 2, the next new city is offered 3.
    EXPECT_EQ(TCidadeCTR::NovoRegistro()->CODCIDADE, 3);

    auto rozerero = TRozereroCTR::NovoRegistro();
    EXPECT_EQ(rozerero->CODROZERERO, 1);
    EXPECT_EQ(rozerero->OFICIALEMEXERCICIO, "T");
    // Read in the order OFICIONOTAS, REGISTROCIVIL, REGISTROIMOVEIS, REGISTROTITULOS, PROTESTO:
    // the first two default to S and the rest to N.
    EXPECT_EQ(rozerero->OFICIONOTAS + rozerero->REGISTROCIVIL + rozerero->REGISTROIMOVEIS
                  + rozerero->REGISTROTITULOS + rozerero->PROTESTO,
              "SSNNN");
    EXPECT_FALSE(TRozereroCTR::RozereroJaCadastrado());
    EXPECT_TRUE(MensagensRecebidas().empty());
}

TEST_F(Controladores, UmSoCartorio)
{
    // The office's key never goes above 1, whatever the generator says.
    Conexao->Executa("ALTER SEQUENCE CODROZERERO_GEN RESTART WITH 5");
    auto r = Rozerero();
    r->CODROZERERO = 6;
    r->DefineGeneratorFinal();
    EXPECT_EQ(r->CODROZERERO, 1);
    Conexao->Executa("ALTER SEQUENCE CODROZERERO_GEN RESTART WITH 0");
    r->CODROZERERO = 0;
    r->DefineGeneratorFinal();
    EXPECT_EQ(r->CODROZERERO, 1);

    // The insert itself passes; after it and the check that an office exists, the single message
    // recorded is 97.
    ASSERT_TRUE(TModel::InsertDireto(*r, true, true));
    EXPECT_TRUE(TRozereroCTR::RozereroJaCadastrado());
    EXPECT_EQ(Numeros(), std::vector<int>{97});
    EXPECT_EQ(MensagensRecebidas()[0].Texto, QString("Já existe um cartório cadastrado."));
}

TEST_F(Controladores, AtualizacaoSoDoQueMudou)
{
    auto r = Rozerero();
    r->LOGOTIPO = Quadro(30, 30, false);
    ASSERT_TRUE(TModel::InsertDireto(*r, true, true));
    auto lida = TRozereroCTR::CarregaObjeto("1");
    // The copy is taken before the outside change and handed to UpdateDireto below.
    const std::shared_ptr<TModel> copia = TModel::CopyObject(*lida);
    // Changed meanwhile by someone else: a column this save does not touch stays.
    Conexao->Executa("UPDATE ROZERERO SET BAIRRO = 'Vila Nova', TITULAR = 'Outra'");
    lida->NOME = "Novo Nome";
    lida->TITULAR = "Bia";
    // TITULAR is changed but excluded and BAIRRO is untouched in lida, so only NOME goes into the
    // UPDATE; the database keeps Vila Nova and Outra from the outside change.
    TRozereroCTR::DefineCamposNaoAtualizarUpdate(*lida, {"TITULAR"});
    ASSERT_TRUE(TModel::UpdateDireto(*lida, true, false, copia.get()));
    // The logo is not in the copy, but it is the one read: not written.
    EXPECT_EQ(TModel::RetornaScript(), "UPDATE ROZERERO SET NOME = 'Novo Nome' WHERE CODROZERERO = '1';  |#|@|*|");
    ASSERT_TRUE(TModel::GravaScriptNoBanco());
    const TResultado linha = Conexao->Consulta("SELECT NOME, BAIRRO, TITULAR FROM ROZERERO");
    EXPECT_EQ(linha.Linhas[0][0].toString(), "Novo Nome");
    EXPECT_EQ(linha.Linhas[0][1].toString(), "Vila Nova");
    EXPECT_EQ(linha.Linhas[0][2].toString(), "Outra");
    // The logo left out of the UPDATE still reads back as it was inserted.
    EXPECT_EQ(TRozereroCTR::CarregaObjeto("1")->LOGOTIPO, r->LOGOTIPO);
}

TEST_F(Controladores, VersaoPelasDuasChaves)
{
    Conexao->Executa(QStringList{"INSERT INTO UC_MODULOS (UC_IDMODULO, NOMEEXECUTAVEL) VALUES (1, 'MODULO')",
                                 "INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO, ARQUIVO) VALUES "
                                 "(8, 1, '1.2.3.4', x'504B0506')"});
    EXPECT_EQ(TUC_VersaoCTR::CarregaObjeto("8")->ID_VERSAO, 0); // the key also compares VERSAO with '8'
    TUC_VersaoCTR versao;
    // Consultar with a plain condition returns the same object it filled.
    ASSERT_EQ(TModel::Consultar(versao, "", "", "", "ID_VERSAO = 8"), &versao);
    EXPECT_EQ(versao.VERSAO, "1.2.3.4");
    EXPECT_EQ(versao.ARQUIVO, QByteArray::fromHex("504B0506"));
    // Only ID_VERSAO is set, so message 16 lists the three other required columns after the table
    // name in parentheses and a line break.
    auto sem = std::make_unique<TUC_VersaoCTR>();
    sem->ID_VERSAO = 9;
    EXPECT_FALSE(TModel::InsertDireto(*sem, true, true));
    EXPECT_EQ(Numeros(), std::vector<int>{16});
    EXPECT_EQ(MensagensRecebidas()[0].Texto,
              "Campo(s) de preenchimento obrigatório: (UC_VERSAO)\r\nUC_IDMODULO, VERSAO, ARQUIVO");
}
