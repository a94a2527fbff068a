// The base of every entity class: an entity is at the same time one row of
// its table (its Qt properties, named as the columns) and, through the
// class-level operations here, the controller that validates, saves and
// loads it. The statements themselves come from TFactorySQL.
#pragma once

#include "untAtributos.h"
#include "diagnostics/untLog.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class TClientDataSet;
class TSQLConnection;
class TSQLDataSet;

// What a write is about to do (stored as "I", "A" and "E").
enum class TOperacaoGravacao { Inserir, Atualizar, Excluir };

// Pieces of an entity's list query for search screens.
struct TSelectConsulta
{
    QString Select;
    QString From;
    QString WhereFixo;
    QString WhereFiltro;
    QString Order;
    QString FiltroAtivo;
    QString FiltroInativo;
};

class TModel
{
public:
    virtual ~TModel();

    // The entity's description and the properties behind it.
    virtual const TDescricaoEntidade& Descricao() const = 0;
    virtual const QMetaObject& MetaObjeto() const = 0;
    // A new instance of the same class with the values of its constructor.
    virtual std::unique_ptr<TModel> NovaInstancia() const = 0;

    // The property of that name (a column or a list); invalid when there is none.
    QVariant Valor(const QString& p_Propriedade) const;
    // False when there is no such property or the value does not fit it.
    bool DefineValor(const QString& p_Propriedade, const QVariant& p_Valor);
    // The property's type; an invalid type when there is none.
    QMetaType TipoPropriedade(const QString& p_Propriedade) const;
    // Where a picture column's picture came from: the bytes it was read from
    // (Lida) or the bytes a caller gave. While the picture is still this one
    // it is written in these bytes, and one read and left alone is not
    // written at all: its format and an undecodable value stay as stored.
    struct TOrigemImagem
    {
        QImage Imagem;
        QByteArray Bytes;
        bool Lida = false;
    };
    const TOrigemImagem* OrigemImagem(const QString& p_Coluna) const;
    void GuardaOrigemImagem(const QString& p_Coluna, TOrigemImagem p_Origem);
    // Gives a picture column a new picture in its own bytes (JPEG, BMP, PNG,
    // a ZIP archive, ...); false when the bytes hold no picture (nothing changes).
    bool DefineImagem(const QString& p_Coluna, const QByteArray& p_Bytes);

    // The null, missing-required and do-not-update lists (empty when the
    // class has no such list).
    QStringList ListaNulos() const;
    QStringList ListaNaoNulos() const;
    QStringList ListaNaoAtualizar() const;

    // What every entity supplies.
    // Validation before a write: may trim and fill values and refills the
    // null and missing-required lists. False stops the write (already shown).
    virtual bool PodeGravar(TOperacaoGravacao p_Operacao) = 0;
    // Gives the instance its final key just before its INSERT is generated.
    virtual void DefineGeneratorFinal() = 0;
    virtual bool ValidaRegrasNivelSeguranca(TOperacaoGravacao p_Operacao) = 0;
    // Keeps p_Objeto as the class's old-value snapshot (one per class).
    virtual void SetOldValue(std::shared_ptr<const TModel> p_Objeto) const = 0;
    virtual TSelectConsulta CarregaSelectConsulta() const = 0;

    // Calling order for a save: InicializaScript; Inserir / Atualizar /
    // Excluir / AdicionaScript; GravaScriptNoBanco, which runs everything in
    // one transaction and empties the pending script.
    static void InicializaScript();
    // Validates and appends the INSERT. With p_UsaJSON only validates.
    static bool Inserir(TModel& p_Objeto, bool p_UsaJSON);
    // Validates and appends the UPDATE; with a copy only the changed columns
    // are written. p_UsaJSON skips the security rules only.
    static bool Atualizar(TModel& p_Objeto, const TModel* p_ObjetoCopia, bool p_UsaJSON);
    // p_FiltroDelete: a condition the program writes (never data), or empty
    // for the key. With p_UsaJSON nothing is appended.
    static bool Excluir(TModel& p_Objeto, bool p_UsaJSON, const QString& p_FiltroDelete);
    static void AdicionaScript(const QString& p_Script);
    static bool GravaScriptNoBanco();
    static bool GravaScriptNoBanco(const QList<TSQLDataSet*>& p_ObjListSQLDataSet);
    static QString RetornaScript();
    static bool InsertDireto(TModel& p_Objeto, bool p_InicializaScript, bool p_Grava);
    static bool UpdateDireto(TModel& p_Objeto, bool p_InicializaScript, bool p_Grava, const TModel* p_ObjetoCopia);

    // Loads one row into pObjeto (by key unless p_CondicaoWhere is given);
    // a look-up that fails before its query opens is tried once more.
    // pObjeto, or nullptr when both attempts failed that early.
    static TModel* Consultar(TModel& pObjeto, const QString& p_CodigoChave, const QString& p_Status = QString(),
                             const QString& p_ListaDeCampos = QString(), const QString& p_CondicaoWhere = QString(),
                             const QString& p_Juncao = QString());

    // The entity's generator: its current value (pIncremento 0) or the next
    // one (1). p_Empresa from 2 to 98 picks that company's generator.
    static qint64 RetornaGenerator(const TModel& pObjeto, int pIncremento, const QString& p_Empresa = QString());

    // A new instance with the stored columns of Source (pictures left out),
    // kept as the class's snapshot and handed back for a later Atualizar.
    static std::shared_ptr<TModel> CopyObject(const TModel& Source);
    static bool ObjetosIguais(const TModel& p_ObjetoOriginal, const TModel& p_ObjetoCopia);
    // p_ConteudoCampo when it is one of the "|"-separated items, else empty.
    static QString ValidaFaixaTexto(const QString& p_ConteudoCampo, const QString& p_Faixa);

    static QString RetornaNome(const QString& pTabela, const QString& pCampoCodigo, const QString& pCodigo,
                               const QString& pCampoRetorno);
    static QString RetornaNomeTabelaObjeto(const TModel& p_Objeto);
    static QString RetornaChaveTabelaObjeto(const TModel& p_Objeto);
    static TSQLConnection* RetornaSQLConnection();
    static bool EhCampoNumerico(const TModel& p_Objeto, const QString& p_NomeCampo);
    static bool EhCampoData(const TModel& p_Objeto, const QString& p_NomeCampo);
    static bool EhCampoFonetico(const TModel& p_Objeto, const QString& p_NomeCampo);
    static bool PreencheuTodoCampo(const TModel& p_Objeto, const QString& p_NomeCampo, const QString& p_Conteudo);

protected:
    // The object the class's meta-object describes (the entity itself).
    virtual void* Gadget() = 0;
    virtual const void* Gadget() const = 0;

    // A query through the client module's gateway; nullptr after the
    // gateway has shown why it failed.
    static std::unique_ptr<TClientDataSet> AbreConsulta(const QString& p_SQL);

private:
    QHash<QString, TOrigemImagem> FOrigemImagens;
};

// What an entity class inherits: its description, its properties and its
// snapshot, all found through T.
template <class T>
class TEntidade : public TModel
{
public:
    const TDescricaoEntidade& Descricao() const override { return T::Descritor; }
    const QMetaObject& MetaObjeto() const override { return T::staticMetaObject; }
    std::unique_ptr<TModel> NovaInstancia() const override { return std::make_unique<T>(); }
    void SetOldValue(std::shared_ptr<const TModel> p_Objeto) const override { FOldValue = std::move(p_Objeto); }
    static std::shared_ptr<const TModel> OldValue() { return FOldValue; }

    // The row with that key, or a new empty instance when the code is empty
    // or not made of digits (no query then). A key that finds no row gives
    // the constructor's values; nullptr only when the look-up failed twice
    // before its query opened.
    static std::unique_ptr<T> CarregaObjeto(const QString& p_Codigo, const QString& p_Status = QString(),
                                            const QString& p_ListaDeCampos = QString())
    {
        auto objeto = std::make_unique<T>();
        if (!SomenteNumeros(p_Codigo))
            return objeto;
        if (!Consultar(*objeto, p_Codigo, p_Status, p_ListaDeCampos))
            return nullptr;
        return objeto;
    }

protected:
    void* Gadget() override { return static_cast<T*>(this); }
    const void* Gadget() const override { return static_cast<const T*>(this); }

private:
    static inline std::shared_ptr<const TModel> FOldValue;
};
