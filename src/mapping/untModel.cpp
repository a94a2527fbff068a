/*
 * Gives every entity row access through Qt's meta-object system: a column is read or written by
 * looking its name up as a property of the gadget the subclass hands back. Picture columns keep
 * the bytes they were decoded from beside the image. The file also builds company-specific
 * generator names, copies and compares entities field by field, and opens ad-hoc queries through
 * the client module.
 */
#include "untModel.h"

#include "untImagemBlob.h"
#include "data/udmDMClient.h"
#include "diagnostics/untMensagem.h"

#include <QMetaProperty>

namespace {

QMetaProperty Propriedade(const QMetaObject& p_Meta, const QString& p_Nome)
{
    // A name that is not found gives a default QMetaProperty, which is invalid. Valor, DefineValor
    // and TipoPropriedade treat that as "no such property".
    const int indice = p_Meta.indexOfProperty(p_Nome.toLatin1().constData());
    return indice < 0 ? QMetaProperty() : p_Meta.property(indice);
}

QStringList ListaDoPapel(const TModel& p_Objeto, const char* p_Propriedade)
{
    // The descriptor member names a property holding a QStringList. A null name, meaning the class
    // has no such list, gives an empty list.
    return p_Propriedade ? p_Objeto.Valor(QString::fromLatin1(p_Propriedade)).toStringList() : QStringList();
}

// Company-specific generators keep a shortened base name before the company
// number.
QString GeneratorDaEmpresa(QString p_Nome, int p_Empresa)
{
    // Example: "CODPEDIDO_GEN" with company 5 is cut to its first 9 characters and becomes
    // "CODPEDIDO05_GEN". A name not in this table is kept whole, so "X_GEN" becomes "X_GEN05_GEN".
    static const std::pair<const char*, int> Cortes[] = {
        {"CODLANCAMENTO_GEN", 13}, {"CODMOVESTOQUE_GEN", 13}, {"CODMOVIMENTO_GEN", 12}, {"CODORDEMSERV_GEN", 12},
        {"CODPEDIDO_GEN", 9},      {"COD_ORDPROD_GEN", 11},   {"CODOP_PEDIDO_GEN", 11},
    };
    for (const auto& [nome, tamanho] : Cortes)
        if (p_Nome == QLatin1String(nome))
            p_Nome = p_Nome.left(tamanho);
    return p_Nome + QString::asprintf("%.2d", p_Empresa) + "_GEN";
}

// The one place the mapping asks the client module for a generator value.
qint64 ValorDoGenerator(const QString& p_Nome, int p_Incremento)
{
    // A client module instance is built for each call.
    TDMClient cliente;
    return cliente.RetornaGenerator(p_Nome, p_Incremento);
}

} // namespace

TModel::~TModel() = default;

QVariant TModel::Valor(const QString& p_Propriedade) const
{
    const QMetaProperty propriedade = Propriedade(MetaObjeto(), p_Propriedade);
    return propriedade.isValid() ? propriedade.readOnGadget(Gadget()) : QVariant();
}

bool TModel::DefineValor(const QString& p_Propriedade, const QVariant& p_Valor)
{
    const QMetaProperty propriedade = Propriedade(MetaObjeto(), p_Propriedade);
    return propriedade.isValid() && propriedade.writeOnGadget(Gadget(), p_Valor);
}

QMetaType TModel::TipoPropriedade(const QString& p_Propriedade) const
{
    return Propriedade(MetaObjeto(), p_Propriedade).metaType();
}

const TModel::TOrigemImagem* TModel::OrigemImagem(const QString& p_Coluna) const
{
    const auto origem = FOrigemImagens.constFind(p_Coluna);
    // The pointer refers into the hash. A later GuardaOrigemImagem on this object may invalidate
    // it.
    return origem == FOrigemImagens.cend() ? nullptr : &*origem;
}

void TModel::GuardaOrigemImagem(const QString& p_Coluna, TOrigemImagem p_Origem)
{
    // insert replaces any earlier origin kept for the same column.
    FOrigemImagens.insert(p_Coluna, std::move(p_Origem));
}

bool TModel::DefineImagem(const QString& p_Coluna, const QByteArray& p_Bytes)
{
    const TImagemBlob imagem = LeImagemBlob(p_Bytes);
    // Only a decoded picture is stored. For SemFoto and Ilegivel this returns false and leaves
    // both the property and the origin untouched.
    if (imagem.Situacao != TImagemBlob::TSituacao::Imagem || !DefineValor(p_Coluna, imagem.Imagem))
        return false;
    // Lida is false because these bytes came from a caller, not from a read.
    GuardaOrigemImagem(p_Coluna, {imagem.Imagem, p_Bytes, false});
    return true;
}

QStringList TModel::ListaNulos() const
{
    return ListaDoPapel(*this, Descricao().ListaNulos);
}

QStringList TModel::ListaNaoNulos() const
{
    return ListaDoPapel(*this, Descricao().ListaNaoNulos);
}

QStringList TModel::ListaNaoAtualizar() const
{
    return ListaDoPapel(*this, Descricao().ListaNaoAtualizar);
}

qint64 TModel::RetornaGenerator(const TModel& pObjeto, int pIncremento, const QString& p_Empresa)
{
    const char* generator = pObjeto.Descricao().Generator;
    QString nome = generator ? QString::fromLatin1(generator) : QString();
    // An entity with no generator shows an error and yields 0 instead of asking the client module.
    if (nome.isEmpty()) {
        ExibeMensagem(0, "Generator inexistente: " + nome, TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(),
                      QString(), EsperaMensagemMs);
        return 0;
    }
    const int empresa = p_Empresa.toInt();
    // Text that is not a number gives toInt 0. That, like 1 or 99, keeps the base name.
    if (empresa >= 2 && empresa <= 98)
        nome = GeneratorDaEmpresa(nome, empresa);
    return ValorDoGenerator(nome, pIncremento);
}

std::shared_ptr<TModel> TModel::CopyObject(const TModel& Source)
{
    std::shared_ptr<TModel> destino = Source.NovaInstancia();
    // Calculated and typed-binary fields are skipped, so the copy has no pictures. A value the
    // property rejects leaves the constructor's value in place.
    for (const TCampo& campo : Source.Descricao().Campos)
        if (!campo.CampoCalculado() && campo.TipoCampo() != TFieldType::ftTypedBinary)
            destino->DefineValor(campo.Nome(), Source.Valor(campo.Nome()));
    // The copy replaces whatever snapshot the class held before.
    Source.SetOldValue(destino);
    return destino;
}

bool TModel::ObjetosIguais(const TModel& p_ObjetoOriginal, const TModel& p_ObjetoCopia)
{
    for (const TCampo& campo : p_ObjetoOriginal.Descricao().Campos)
        if (!campo.CampoCalculado() && p_ObjetoOriginal.Valor(campo.Nome()) != p_ObjetoCopia.Valor(campo.Nome()))
            return false;
    return true;
}

QString TModel::ValidaFaixaTexto(const QString& p_ConteudoCampo, const QString& p_Faixa)
{
    // Only leading spaces are stripped. Example: with range "S| N" and content "N", the item " N"
    // becomes "N", matches, and "N" is returned; a trailing space on an item would keep it from
    // matching.
    for (QString item : p_Faixa.split('|')) {
        while (item.startsWith(' '))
            item.remove(0, 1);
        if (item == p_ConteudoCampo)
            return p_ConteudoCampo;
    }
    return {};
}

TSQLConnection* TModel::RetornaSQLConnection()
{
    return gv_SQLConnection;
}

std::unique_ptr<TClientDataSet> TModel::AbreConsulta(const QString& p_SQL)
{
    TDMClient cliente;
    // The query always runs on the global connection, the same one RetornaSQLConnection hands out.
    return cliente.GetClientDataSet(gv_SQLConnection, p_SQL, QString(), QString(), true, false);
}

// A member of the column descriptor that needs the model: defined here, so
// that the descriptors' unit does not include the model's.
void TCampo::SetCampoRetornouNulo(TModel& p_Objeto, const QString& p_Campo)
{
    // The flag is set only for columns in the descriptor and goes to the companion property
    // "<column>_IS_NULL". If the entity has no such property, DefineValor returns false and
    // nothing happens.
    if (p_Objeto.Descricao().Campo(p_Campo))
        p_Objeto.DefineValor(p_Campo + "_IS_NULL", true);
}
