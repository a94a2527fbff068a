// An entity with a column of every kind the mapping tells apart, on a table
// the tests create themselves.
#pragma once

#include "mapping/untCidadeCTR.h"
#include "mapping/untModel.h"

#include <QDateTime>
#include <QTime>

// The column descriptions Descritor points to, with OBS listed before the key CODIGO rather than
// in CriaTabela's order. APELIDO is described here, but CriaTabela makes no column for it. NOME's
// length 10 and SITUACAO's length 1 match VARCHAR(10) and VARCHAR(1) in CriaTabela.
inline constexpr TCampo ColunasTeste[] = {
    Coluna("OBS", "Observação", false, 0, true, false, false, "", false, 0, TFieldType::ftMemo),
    Coluna("CODIGO", "Código", true, 0, false, true, true, "", false, 0, TFieldType::ftInteger),
    TCampo("NOME", "Nome", false, 10, false, true, true, "", false, 10, false, "NOME_BUSCA", false, "E",
           TFieldType::ftString, true, 0, 0, false),
    Coluna("VALOR", "Valor", false, 0, true, true, false, "", false, 0, TFieldType::ftCurrency),
    TCampo("MOMENTO", "Momento", false, 0, true, true, false, "", false, 0, true, "", false, "E",
           TFieldType::ftDateTime, false, 0, 0, false),
    TCampo("HORA", "Hora", false, 0, true, true, false, "", false, 0, true, "", false, "E", TFieldType::ftTime,
           false, 0, 0, false),
    TCampo("SITUACAO", "Situação", false, 1, true, true, false, "", false, 0, false, "", true, "E",
           TFieldType::ftString, false, 0, 0, false),
    Coluna("QUANTIDADE", "Quantidade", false, 0, true, true, false, "", false, 0, TFieldType::ftInteger),
    Coluna("APELIDO", "Apelido", false, 20, false, true, false, "", true, 20, TFieldType::ftString),
};

// Q_GADGET and the MEMBER properties put every field below into Qt's meta-object system, so
// mapping code that reads or writes a field by name reaches these members. The rule overrides only
// answer what the test set and count their calls.
class TEntidadeTeste : public TEntidade<TEntidadeTeste>
{
    Q_GADGET
    Q_PROPERTY(QString OBS MEMBER OBS)
    Q_PROPERTY(int CODIGO MEMBER CODIGO)
    Q_PROPERTY(QString NOME MEMBER NOME)
    Q_PROPERTY(double VALOR MEMBER VALOR)
    Q_PROPERTY(QDateTime MOMENTO MEMBER MOMENTO)
    Q_PROPERTY(QTime HORA MEMBER HORA)
    Q_PROPERTY(bool HORA_IS_NULL MEMBER HORA_IS_NULL)
    Q_PROPERTY(QString SITUACAO MEMBER SITUACAO)
    Q_PROPERTY(int QUANTIDADE MEMBER QUANTIDADE)
    Q_PROPERTY(QString APELIDO MEMBER APELIDO)
    Q_PROPERTY(QStringList LISTA_NULOS MEMBER LISTA_NULOS)
    Q_PROPERTY(QStringList LISTA_NAO_NULOS MEMBER LISTA_NAO_NULOS)
    Q_PROPERTY(QStringList LISTA_NAO_ATUALIZAR MEMBER LISTA_NAO_ATUALIZAR)

public:
    // Table TESTE_TIPOS, with key CODIGO and generator CODPEDIDO_GEN; the last three names are the
    // three QStringList properties declared above.
    static inline const TDescricaoEntidade Descritor{"TESTE_TIPOS",     "CODIGO",          "CODPEDIDO_GEN",
                                                     ColunasTeste,      "LISTA_NULOS",     "LISTA_NAO_NULOS",
                                                     "LISTA_NAO_ATUALIZAR"};
    // Each SQL type pairs with a described kind: ftMemo with BLOB SUB_TYPE TEXT, ftCurrency with
    // DOUBLE PRECISION, ftDateTime with TIMESTAMP and ftTime with TIME.
    static inline const char* CriaTabela =
        "CREATE TABLE TESTE_TIPOS (CODIGO INTEGER NOT NULL PRIMARY KEY, OBS BLOB SUB_TYPE TEXT, "
        "NOME VARCHAR(10) NOT NULL, VALOR DOUBLE PRECISION, MOMENTO TIMESTAMP, HORA TIME, SITUACAO VARCHAR(1), "
        "QUANTIDADE INTEGER)";

    QString OBS;
    int CODIGO = 0;
    QString NOME;
    double VALOR = 0;
    QDateTime MOMENTO;
    QTime HORA;
    // A property only; no described column names it.
    bool HORA_IS_NULL = false;
    QString SITUACAO;
    int QUANTIDADE = 0;
    QString APELIDO;
    QStringList LISTA_NULOS;
    QStringList LISTA_NAO_NULOS;
    QStringList LISTA_NAO_ATUALIZAR;

    // What the entity's own rules answer, set by the test.
    bool Pode = true;
    bool Seguro = true;
    // How many times each rule was asked.
    int VezesPodeGravar = 0;
    int VezesSeguranca = 0;
    int VezesGenerator = 0;

    // Counts each call, whatever the operation, and answers Pode, so a test can refuse a save and
    // see how often the rule was asked.
    bool PodeGravar(TOperacaoGravacao) override
    {
        ++VezesPodeGravar;
        return Pode;
    }
    // Only counts; no key is assigned, so CODIGO keeps whatever the test set.
    void DefineGeneratorFinal() override { ++VezesGenerator; }
    bool ValidaRegrasNivelSeguranca(TOperacaoGravacao) override
    {
        ++VezesSeguranca;
        return Seguro;
    }
    TSelectConsulta CarregaSelectConsulta() const override { return {}; }
};

// A table with no key column.
inline constexpr TCampo ColunasSemChave[] = {
    Coluna("NOME", "Nome", false, 10, false, true, true, "", false, 10, TFieldType::ftString),
};

// Its descriptor has a null key, generator and list roles, with NOME as its only column, and every
// rule below answers yes without counting.
class TEntidadeSemChave : public TEntidade<TEntidadeSemChave>
{
    Q_GADGET
    Q_PROPERTY(QString NOME MEMBER NOME)

public:
    static inline const TDescricaoEntidade Descritor{"TESTE_SEM_CHAVE", nullptr, nullptr, ColunasSemChave,
                                                     nullptr,           nullptr, nullptr};
    QString NOME;

    bool PodeGravar(TOperacaoGravacao) override { return true; }
    void DefineGeneratorFinal() override {}
    bool ValidaRegrasNivelSeguranca(TOperacaoGravacao) override { return true; }
    TSelectConsulta CarregaSelectConsulta() const override { return {}; }
};

// A city with the given columns.
inline TCidadeCTR Cidade(int p_Codigo, const QString& p_Nome, const QString& p_Estado, const QString& p_Ibge,
                  const QString& p_Pais, const QString& p_Siafi)
{
    // Only these six columns are set; every other field keeps its default.
    TCidadeCTR cidade;
    cidade.CODCIDADE = p_Codigo;
    cidade.CIDADE = p_Nome;
    cidade.ESTADO = p_Estado;
    cidade.CODIBGE = p_Ibge;
    cidade.PAIS = p_Pais;
    cidade.CODIGOSIAFI = p_Siafi;
    return cidade;
}
