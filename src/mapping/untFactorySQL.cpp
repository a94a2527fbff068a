/*
 * Turns entity instances into SQL text and runs it, working from each instance's column
 * descriptions. The Gera* members append statements to one process-wide pending text, and that
 * text grows across calls until InicializaScript or GravaScriptNoBanco empties it; the latter
 * first hands it to the shared server module. Every value passes through Literal: texts are
 * quoted, currency uses a decimal point, date-times go month first, and pictures and byte arrays
 * become hex literals. ConsultarObjeto works the other way: it builds a SELECT, opens it through
 * the local connection and copies the first row into the properties by their kind. It also records
 * where each picture came from, so an unchanged picture is later skipped or written back byte for
 * byte.
 */
#include "untFactorySQL.h"

#include "untEDBException.h"
#include "untImagemBlob.h"
#include "untMensagensMapeamento.h"
#include "untModel.h"
#include "data/ufrmDMServer.h"
#include "data/untClientDataSet.h"
#include "diagnostics/untLog.h"

#include <QImage>
#include <QRegularExpression>

#include <optional>

namespace {

// The pending script, shared by every entity of the process (window thread).
QString& Pendente()
{
    // A function-local static, built on the first call; every member of this file reaches the same
    // text through this function.
    static QString script;
    return script;
}

bool NaLista(const QStringList& p_Lista, const QString& p_Nome)
{
    // The comparison ignores case, so "codcidade" in a list matches the column CODCIDADE.
    return p_Lista.contains(p_Nome, Qt::CaseInsensitive);
}

// A SQL string literal that also keeps the script whole: the server module
// splits scripts wherever the separator text occurs, inside literals too. A
// value holding it is written as two literals joined with "||", cut inside
// the separator; the separator holds one blank, at its start, so the joint
// cannot form it again.
QString LiteralTexto(const QString& p_Texto)
{
    // Example: a separator of 6 characters gives meio 3, so each occurrence inside the quoted text
    // becomes its first three characters, then ' || ', then its last three. The server joins the
    // two literals back into the original value.
    const QString separador = RetornaSeparador();
    const int meio = int(separador.size() / 2);
    // Quoting runs before the split, so the doubled quotes of the value stay inside the two
    // halves.
    QString literal = QuotedStr(p_Texto);
    literal.replace(separador, separador.left(meio) + "' || '" + separador.mid(meio));
    return literal;
}

// A value as the statements write it before quoting: integers in decimal,
// texts as they are, numbers with the process's decimal comma.
QString TextoDoValor(const QVariant& p_Valor)
{
    switch (p_Valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Fifteen significant digits keep a double's value without trailing noise. With a comma
        // separator, 2.5 becomes "2,5".
        QString texto = QString::number(p_Valor.toDouble(), 'g', 15);
        texto.replace('.', FormatSettings().DecimalSeparator);
        return texto;
    }
    default:
        return p_Valor.toString();
    }
}

// The one place where date-time properties meet the day-count form.
TDateTime DataHoraDoValor(const QVariant& p_Valor)
{
    switch (p_Valor.typeId()) {
    // Dates and times go to the day-count form; any other type is read as a number of days.
    case QMetaType::QDateTime: return DataHoraParaTDateTime(p_Valor.toDateTime());
    case QMetaType::QDate: return DataParaTDateTime(p_Valor.toDate());
    case QMetaType::QTime: return HoraParaTDateTime(p_Valor.toTime());
    default: return p_Valor.toDouble();
    }
}

QVariant ValorDaDataHora(TDateTime p_DataHora, QMetaType p_Tipo)
{
    switch (p_Tipo.id()) {
    case QMetaType::QDateTime: return TDateTimeParaDataHora(p_DataHora);
    case QMetaType::QDate: return TDateTimeParaData(p_DataHora);
    case QMetaType::QTime: return TDateTimeParaHora(p_DataHora);
    default: return p_DataHora;
    }
}

bool EhBinario(const QVariant& p_Valor)
{
    return p_Valor.typeId() == QMetaType::QImage || p_Valor.typeId() == QMetaType::QByteArray;
}

// Binary literals hold at most 32 KiB; a longer value is a blob joined from
// several of them.
QString LiteralBinario(const QByteArray& p_Bytes)
{
    // Example: 70000 bytes give chunks of 32000, 32000 and 6000, written as one CAST to BLOB
    // followed by two || joins. The CAST makes the concatenation a blob rather than a limited
    // string.
    constexpr qsizetype pedaco = 32000;
    // An empty byte array is written as NULL, not as an empty literal.
    if (p_Bytes.isEmpty())
        return "NULL";
    if (p_Bytes.size() <= pedaco)
        return "x'" + QString::fromLatin1(p_Bytes.toHex()) + "'";
    QString literal = "CAST(x'" + QString::fromLatin1(p_Bytes.left(pedaco).toHex()) + "' AS BLOB SUB_TYPE BINARY)";
    for (qsizetype inicio = pedaco; inicio < p_Bytes.size(); inicio += pedaco)
        literal += " || x'" + QString::fromLatin1(p_Bytes.mid(inicio, pedaco).toHex()) + "'";
    return literal;
}

// A picture still the one its bytes were read from or given in.
const TModel::TOrigemImagem* OrigemIntacta(const TModel& p_Objeto, const QString& p_Coluna, const QVariant& p_Valor)
{
    if (p_Valor.typeId() != QMetaType::QImage)
        return nullptr;
    const TModel::TOrigemImagem* origem = p_Objeto.OrigemImagem(p_Coluna);
    // The picture counts as unchanged only while it still equals the image recorded when it was
    // read or given; any edit drops the recorded bytes.
    return origem && origem->Imagem == p_Valor.value<QImage>() ? origem : nullptr;
}

// A picture goes in its own bytes while it is unchanged; a picture set
// from outside has none, and is written as PNG.
QByteArray BytesDoValor(const TModel& p_Objeto, const QString& p_Coluna, const QVariant& p_Valor)
{
    // Writing the recorded bytes back avoids re-encoding the picture, so its stored form stays
    // identical.
    if (const TModel::TOrigemImagem* origem = OrigemIntacta(p_Objeto, p_Coluna, p_Valor))
        return origem->Bytes;
    if (p_Valor.typeId() == QMetaType::QImage)
        return BytesImagemBlob(p_Valor.value<QImage>());
    return p_Valor.toByteArray();
}

// The literal of a column's value; p_Insercao: currency in the null list
// is written 0 rather than NULL.
QString Literal(const TModel& p_Objeto, const TCampo& p_Campo, const QStringList& p_Nulos, bool p_Insercao)
{
    const QString nome = p_Campo.Nome();
    // A column named in the null list never reads the property. On insert, a currency column is
    // written as 0 instead of NULL.
    if (NaLista(p_Nulos, nome))
        return p_Insercao && p_Campo.TipoCampo() == TFieldType::ftCurrency ? "0" : "NULL";
    const QVariant valor = p_Objeto.Valor(nome);
    // Timestamp columns are tested before the type checks, so a date column never falls through to
    // the plain text literal.
    if (p_Campo.CampoTimeStamp())
        return LiteralTexto(TFactorySQL::TextoDataHora(DataHoraDoValor(valor)));
    if (p_Campo.TipoCampo() == TFieldType::ftString && p_Campo.Tamanho() > 0)
        return LiteralTexto(TextoDoValor(valor).left(p_Campo.Tamanho()));
    if (p_Campo.TipoCampo() == TFieldType::ftCurrency)
        return LiteralTexto(TextoDoValor(valor).replace(',', '.'));
    if (EhBinario(valor))
        return LiteralBinario(BytesDoValor(p_Objeto, nome, valor));
    return LiteralTexto(TextoDoValor(valor));
}

// An UPDATE or DELETE with no condition would touch every row of the table.
bool RecusaSemChave(const TModel& p_Objeto, const QString& p_Condicao)
{
    // Any non-blank condition is accepted as it stands; only a blank one is refused, with a
    // message.
    if (!p_Condicao.trimmed().isEmpty())
        return false;
    AvisaMapeamento(0, "A tabela " + TFactorySQL::RetornaNomeTabelaObjeto(p_Objeto)
                           + " não tem chave: a alteração atingiria todos os registros e foi recusada.",
                    TIconeMensagem::Erro);
    return true;
}

void AvisaObrigatorios(QString p_Relatorio)
{
    // Removes the trailing ", " left by the last title that was added.
    p_Relatorio.chop(2);
    AvisaMapeamento(11, "Campo(s) de preenchimento obrigatório:\r\n" + p_Relatorio, TIconeMensagem::Informacao);
}

// "(columns) VALUES (values); " and the separator, or empty.
QString ClausulaInsert(const TModel& p_Objeto)
{
    const QStringList nulos = p_Objeto.ListaNulos();
    const QStringList naoNulos = p_Objeto.ListaNaoNulos();
    QStringList colunas, valores;
    QString relatorio;
    for (const TCampo& campo : p_Objeto.Descricao().Campos) {
        if (campo.CampoCalculado())
            continue;
        // A column is reported when it cannot be null and is also named in the instance's not-null
        // list. All such titles are gathered first, so one message names them all.
        if (!campo.PodeSerNulo() && NaLista(naoNulos, campo.Nome()))
            relatorio += campo.Titulo() + ", ";
        colunas << campo.Nome();
        // The literal is built in the same pass and order as the column name, which keeps the two
        // lists aligned by position.
        valores << Literal(p_Objeto, campo, nulos, true);
    }
    // Any missing required column cancels the whole INSERT. The caller sees an empty clause and
    // appends nothing.
    if (!relatorio.isEmpty()) {
        AvisaObrigatorios(relatorio);
        return {};
    }
    if (colunas.isEmpty())
        return {};
    return "(" + colunas.join(',') + ") VALUES (" + valores.join(',') + "); " + RetornaSeparador();
}

// Key columns joined by p_Juncao as NAME = 'value'.
QString CondicaoChave(const TModel& p_Objeto, bool p_IncluiCalculados, const QString& p_Juncao)
{
    QStringList condicoes;
    for (const TCampo& campo : p_Objeto.Descricao().Campos)
        if (campo.Chave() && (p_IncluiCalculados || !campo.CampoCalculado()))
            condicoes << campo.Nome() + " = " + LiteralTexto(TextoDoValor(p_Objeto.Valor(campo.Nome())));
    return condicoes.join(p_Juncao);
}

// The server module behind the shared access point, or nullptr.
TDMServer* ServidorCompartilhado()
{
    TLocalConnection* local = gv_LocalConnection;
    // The result is nullptr both when there is no local connection and when its server is not a
    // TDMServer.
    return local ? dynamic_cast<TDMServer*>(local->Servidor()) : nullptr;
}

// The one place that hands a script to the shared server module and reads
// its status: nothing when every statement ran, else the error description.
std::optional<QString> ExecutaNoServidor(const QString& p_Script, const QList<TSQLDataSet*>* p_Lista)
{
    TDMServer* servidor = ServidorCompartilhado();
    // This exception is caught by Grava and shown as a database error.
    if (!servidor)
        throw EDatabaseError("Missing data provider or data packet");
    // With a dataset list, the list overload runs the script together with those datasets.
    const TResultadoScript resultado = p_Lista ? servidor->DMS_ExecutaScriptNoBanco(p_Script, *p_Lista, false)
                                               : servidor->DMS_ExecutaScriptNoBanco(p_Script, false);
    if (resultado.Sucesso)
        return std::nullopt;
    return resultado.Erro;
}

bool Grava(const QList<TSQLDataSet*>* p_Lista)
{
    // Takes a copy, because the pending text is cleared below whatever the outcome.
    const QString script = Pendente();
    bool gravou = false;
    // With no datasets and a blank script, nothing is sent and the result is success.
    if (!p_Lista && script.trimmed().isEmpty())
        gravou = true;
    else
        try {
            const std::optional<QString> erro = ExecutaNoServidor(script, p_Lista);
            // A reported error is shown under code 53, and a thrown one is classified by
            // TrataErroBanco; in both cases gravou stays false.
            gravou = !erro;
            if (erro)
                AvisaMapeamento(53, *erro, TIconeMensagem::Erro);
        } catch (const std::exception& e) {
            EDBException::TrataErroBanco(e);
        }
    // The pending text is emptied even after a failure, so a failed script is not sent again with
    // the next statements.
    Pendente().clear();
    return gravou;
}

// A picture from its bytes; a picture property left as it was when they
// hold none.
void CarregaImagem(TModel& p_Objeto, const QString& p_Coluna, const QByteArray& p_Bytes)
{
    const TImagemBlob imagem = LeImagemBlob(p_Bytes);
    // Only a readable picture replaces the property. An unreadable one is logged and shown, and
    // any other result changes nothing.
    if (imagem.Situacao == TImagemBlob::TSituacao::Imagem)
        p_Objeto.DefineValor(p_Coluna, imagem.Imagem);
    else if (imagem.Situacao == TImagemBlob::TSituacao::Ilegivel) {
        try {
            // Logging is tried first and its own failure is swallowed, so the user still gets the
            // message below.
            GravaLog("Falha na descompactação do arquivo: " + TFactorySQL::RetornaNomeTabelaObjeto(p_Objeto) + "."
                         + p_Coluna,
                     "S");
        } catch (const Exception&) {
            // A log that cannot be written must not stop the look-up.
        }
        AvisaMapeamento(0, "Falha na descompactação do arquivo", TIconeMensagem::Erro, EsperaMensagemConsulta);
    }
}

// Puts a binary column's bytes into its property: a picture for an image
// property (which also keeps the bytes it came from; none for a null
// column), the bytes for a byte-array property; any other kind is left as it is.
void CarregaBinario(TModel& p_Objeto, const TCampo& p_Campo, const QByteArray& p_Bytes)
{
    const QString nome = p_Campo.Nome();
    const QMetaType tipo = p_Objeto.TipoPropriedade(nome);
    // Byte-array properties take the raw bytes, even when the bytes are empty.
    if (tipo.id() == QMetaType::QByteArray) {
        p_Objeto.DefineValor(nome, p_Bytes);
        return;
    }
    // A property of any other kind ignores the column.
    if (tipo.id() != QMetaType::QImage)
        return;
    // Empty bytes leave the current picture as it is, but an origin is still recorded below.
    if (!p_Bytes.isEmpty())
        CarregaImagem(p_Objeto, nome, p_Bytes);
    // Records the picture now held together with the bytes it came from. GeraScriptAtualizar then
    // skips that picture while it is unchanged, and BytesDoValor reuses its bytes.
    p_Objeto.GuardaOrigemImagem(nome, {p_Objeto.Valor(nome).value<QImage>(), p_Bytes, true});
}

double NumeroDoTexto(QString p_Texto)
{
    // Converts the process's decimal separator to a point before parsing. Text that does not
    // parse, empty text included, gives 0.
    p_Texto = p_Texto.trimmed().replace(FormatSettings().DecimalSeparator, '.');
    bool ok = false;
    const double valor = p_Texto.toDouble(&ok);
    return ok ? valor : 0;
}

TDateTime DataHoraDoCampo(const TField& p_Campo)
{
    try {
        // A field that cannot be read as a date-time gives day 0 instead of raising.
        return DataHoraParaTDateTime(p_Campo.AsDateTime());
    } catch (const Exception&) {
        return 0;
    }
}

// Copies the current row into the columns the field list asks for.
void PreencheObjeto(TModel& p_Objeto, const TClientDataSet& p_Dados, const QString& p_ListaDeCampos)
{
    for (const TCampo& campo : p_Objeto.Descricao().Campos) {
        const QString nome = campo.Nome();
        // A non-empty field list keeps only the columns whose name occurs somewhere in that text.
        if (campo.CampoCalculado() || (!p_ListaDeCampos.isEmpty() && !p_ListaDeCampos.contains(nome)))
            continue;
        const TField valor = p_Dados.FieldByName(nome);
        const QMetaType tipo = p_Objeto.TipoPropriedade(nome);
        if (campo.TipoCampo() == TFieldType::ftTypedBinary) {
            // A null binary column changes only picture properties; a byte-array property keeps
            // its old value.
            if (!valor.IsNull())
                CarregaBinario(p_Objeto, campo, valor.AsBytes());
            else if (tipo.id() == QMetaType::QImage)
                CarregaBinario(p_Objeto, campo, QByteArray());
            continue;
        }
        const QString texto = valor.AsString();
        if (campo.CampoTimeStamp()) {
            // An empty time column is marked as null on the instance; the property still gets the
            // day-0 time below.
            if (campo.TipoCampo() == TFieldType::ftTime && texto.isEmpty())
                TCampo::SetCampoRetornouNulo(p_Objeto, nome);
            p_Objeto.DefineValor(nome, ValorDaDataHora(DataHoraDoCampo(valor), tipo));
        } else if (campo.TipoCampo() == TFieldType::ftMemo)
            p_Objeto.DefineValor(nome, texto);
        else if (campo.TipoCampo() == TFieldType::ftCurrency)
            p_Objeto.DefineValor(nome, NumeroDoTexto(texto));
        else if (tipo.id() == QMetaType::Int || tipo.id() == QMetaType::LongLong) {
            int numero = 0;
            // A text that is not an integer stores 0 rather than leaving the old value.
            p_Objeto.DefineValor(nome, TryStrToInt(texto, numero) ? numero : 0);
        } else if (tipo.id() == QMetaType::Double)
            p_Objeto.DefineValor(nome, NumeroDoTexto(texto));
        else if (tipo.id() == QMetaType::QString)
            p_Objeto.DefineValor(nome, texto);
    }
}

// After a failed look-up the shared connection is opened afresh.
void Reconecta()
{
    TDMServer* servidor = ServidorCompartilhado();
    if (!servidor)
        return;
    TSQLConnection& conexao = servidor->SQLConnectionServer;
    try {
        // Closing first makes Open start a fresh connection even when the old one still looks
        // open.
        conexao.Close();
        conexao.Open();
    } catch (const std::exception& e) {
        // A failed reconnect is only shown; the caller still returns its own result.
        AvisaMapeamento(3, "Não foi possível se reconectar com o Servidor.\r\nMensagem recebida:\r\n"
                               + EDBException::Mensagem(e),
                        TIconeMensagem::Erro, EsperaMensagemConsulta);
    }
}

} // namespace

void TFactorySQL::InicializaScript()
{
    Pendente().clear();
}

void TFactorySQL::AdicionaScript(const QString& p_Script)
{
    // The separator is added here. The Gera* members append statements that already end with it.
    Pendente() += p_Script + RetornaSeparador();
}

QString TFactorySQL::RetornaScript()
{
    return Pendente();
}

bool TFactorySQL::GeraScriptInsert(TModel& pObjeto, QString* p_ScriptInsert)
{
    const QString clausula = ClausulaInsert(pObjeto);
    // An empty clause means a required column was missing or there were no columns, and no
    // statement is built.
    const QString comando = clausula.isEmpty() ? QString() : "INSERT INTO " + RetornaNomeTabelaObjeto(pObjeto) + clausula;
    if (comando.trimmed().isEmpty()) {
        if (p_ScriptInsert)
            p_ScriptInsert->clear();
        return false;
    }
    Pendente() += comando;
    // The out text gets the whole pending script, not just this statement.
    if (p_ScriptInsert)
        *p_ScriptInsert = Pendente();
    return true;
}

bool TFactorySQL::GeraScriptAtualizar(TModel& pObjeto, QString* p_ScriptUpdate, const TModel* pObjetoCopia)
{
    const QStringList nulos = pObjeto.ListaNulos();
    const QStringList naoNulos = pObjeto.ListaNaoNulos();
    const QStringList naoAtualizar = pObjeto.ListaNaoAtualizar();
    QString condicao, atribuicoes, memorandos, relatorio;
    for (const TCampo& campo : pObjeto.Descricao().Campos) {
        if (campo.CampoCalculado())
            continue;
        const QString nome = campo.Nome();
        const QVariant valor = pObjeto.Valor(nome);
        if (campo.Chave()) {
            // Key columns build the WHERE clause and are never assigned. Each key value is quoted
            // as text: COD 5 gives WHERE COD = '5'.
            condicao += (condicao.isEmpty() ? " WHERE " : " AND ") + nome + " = " + LiteralTexto(TextoDoValor(valor));
            continue;
        }
        if (NaLista(naoAtualizar, nome))
            continue;
        // Time columns are always written, even when the copy holds the same value.
        const bool semprescrito = campo.TipoCampo() == TFieldType::ftTime;
        // Without a copy, every column not excluded above is written.
        if (pObjetoCopia && !semprescrito && pObjetoCopia->Valor(nome) == valor)
            continue;
        // Pictures are not in the copy: one read and left alone is not written.
        if (const TModel::TOrigemImagem* origem = OrigemIntacta(pObjeto, nome, valor); origem && origem->Lida)
            continue;
        // The required-column check covers only the columns being written; skipped columns are not
        // reported.
        if (!campo.PodeSerNulo() && NaLista(naoNulos, nome))
            relatorio += campo.Titulo() + ", ";
        const QString atribuicao = nome + " = " + Literal(pObjeto, campo, nulos, false) + ",";
        (campo.TipoCampo() == TFieldType::ftMemo ? memorandos : atribuicoes) += atribuicao;
    }
    if (!relatorio.isEmpty()) {
        AvisaObrigatorios(relatorio);
        return false;
    }
    // The key check comes after the required-column report, so a missing value is reported first.
    if (RecusaSemChave(pObjeto, condicao))
        return false;
    condicao += "; ";
    atribuicoes += memorandos;
    // Removes the comma that ends the last assignment.
    atribuicoes.chop(1);
    // When nothing changed, no UPDATE is appended, yet the result is still true and the out text
    // still gets the pending script.
    if (!atribuicoes.isEmpty())
        Pendente() += "UPDATE " + RetornaNomeTabelaObjeto(pObjeto) + " SET " + atribuicoes + condicao + RetornaSeparador();
    if (p_ScriptUpdate)
        *p_ScriptUpdate = Pendente();
    return true;
}

bool TFactorySQL::GeraScriptExcluir(TModel& pObjeto, QString* p_ScriptDelete, const QString& p_FiltroDelete)
{
    // A given filter replaces the key condition entirely and is used as written.
    const QString condicao = p_FiltroDelete.isEmpty() ? CondicaoChave(pObjeto, true, " AND ") : p_FiltroDelete;
    if (RecusaSemChave(pObjeto, condicao))
        return false;
    Pendente() += "DELETE FROM " + RetornaNomeTabelaObjeto(pObjeto) + " WHERE " + condicao + "; " + RetornaSeparador();
    if (p_ScriptDelete)
        *p_ScriptDelete = Pendente();
    return true;
}

bool TFactorySQL::GravaScriptNoBanco()
{
    return Grava(nullptr);
}

bool TFactorySQL::GravaScriptNoBanco(const QList<TSQLDataSet*>& p_ObjListSQLDataSet)
{
    return Grava(&p_ObjListSQLDataSet);
}

bool TFactorySQL::ValidaCamposObrigatorios(const TModel& p_Objeto)
{
    const QStringList naoNulos = p_Objeto.ListaNaoNulos();
    QString relatorio;
    // Same rule as the INSERT check, but it only reports: nothing is built and the table is named
    // in the message.
    for (const TCampo& campo : p_Objeto.Descricao().Campos)
        if (!campo.CampoCalculado() && !campo.PodeSerNulo() && NaLista(naoNulos, campo.Nome()))
            relatorio += campo.Titulo() + ", ";
    if (relatorio.isEmpty())
        return true;
    relatorio.chop(2);
    AvisaMapeamento(16,
                    "Campo(s) de preenchimento obrigatório: (" + RetornaNomeTabelaObjeto(p_Objeto) + ")\r\n"
                        + relatorio,
                    TIconeMensagem::Informacao);
    return false;
}

QString TFactorySQL::MontaSelectConsulta(const TModel& p_Objeto, const QString& p_CodigoChave,
                                         const QString& p_Status, const QString& p_ListaDeCampos,
                                         const QString& p_CondicaoWhere, const QString& p_Juncao)
{
    // An empty key is searched as '0'.
    const QString chave = p_CodigoChave.isEmpty() ? QString("0") : p_CodigoChave;
    const QString tabela = RetornaNomeTabelaObjeto(p_Objeto);
    // With a join, list entries carry an alias made of the table's first letter. For CIDADE, the
    // column CIDADE is looked up as "C.CIDADE", while the select list itself stays unprefixed.
    const QString prefixo = p_Juncao.isEmpty() ? QString() : tabela.left(1) + ".";
    QString condicao = p_CondicaoWhere.isEmpty() ? QString() : " WHERE " + p_CondicaoWhere;
    const auto acrescenta = [&](const QString& p_Condicao) {
        condicao += (condicao.isEmpty() ? " WHERE " : " AND ") + p_Condicao;
    };
    QStringList selecionados;
    for (const TCampo& campo : p_Objeto.Descricao().Campos) {
        if (campo.CampoCalculado())
            continue;
        const QString nome = campo.Nome();
        if (p_ListaDeCampos.isEmpty() || p_ListaDeCampos.contains(prefixo + nome))
            selecionados << nome;
        if (campo.Chave()) {
            // A caller's condition replaces the key comparison. Otherwise every key column is
            // compared with the same key value.
            if (p_CondicaoWhere.isEmpty())
                acrescenta(nome + " = " + LiteralTexto(chave));
        } else if (campo.CampoStatus() && !p_Status.isEmpty())
            acrescenta(nome + " = " + LiteralTexto(p_Status));
    }
    return "SELECT " + selecionados.join(',') + " FROM " + tabela + p_Juncao + condicao;
}

TModel* TFactorySQL::ConsultarObjeto(TModel& p_Objeto, const QString& p_CodigoChave, const QString& p_Status,
                                     const QString& p_ListaDeCampos, const QString& p_CondicaoWhere,
                                     const QString& p_Juncao)
{
    bool aberta = false;
    try {
        TLocalConnection* local = gv_LocalConnection;
        TDMServer* servidor = ServidorCompartilhado();
        // The server comes through the local connection, so a missing connection raises here
        // before local is used.
        if (!servidor)
            throw EDatabaseError("Missing data provider or data packet");
        local->Connected = true;
        TClientDataSet dados;
        dados.RemoteServer = local;
        dados.ProviderName = "DSPConsulta1";
        dados.CommandText =
            MontaSelectConsulta(p_Objeto, p_CodigoChave, p_Status, p_ListaDeCampos, p_CondicaoWhere, p_Juncao);
        servidor->Open_Dataset(dados); // a failure is shown there and leaves no row
        aberta = true;
        // With no row, the instance keeps all its values and is still returned.
        if (!dados.Eof())
            PreencheObjeto(p_Objeto, dados, p_ListaDeCampos);
        return &p_Objeto;
    } catch (const std::exception& e) {
        AvisaMapeamento(3, "Erro de conexão com servidor. Mensagem recebida:\r\n" + EDBException::Mensagem(e),
                        TIconeMensagem::Erro, EsperaMensagemConsulta);
        Reconecta();
        // After the query is open, a later failure still returns the instance, which may be partly
        // filled.
        return aberta ? &p_Objeto : nullptr;
    }
}

QString TFactorySQL::RetornaNome(const QString& pTabela, const QString& pCampoCodigo, const QString& pCodigo,
                                 const QString& pCampoRetorno)
{
    // Up to 63 characters in all: a letter followed by letters, digits, '_' or '$'. The code value
    // is quoted, so only names need this check.
    static const QRegularExpression identificador("^[A-Za-z][A-Za-z0-9_$]{0,62}$");
    for (const QString& nome : {pTabela, pCampoCodigo, pCampoRetorno})
        if (!identificador.match(nome).hasMatch())
            throw EDatabaseError("Nome inválido para a consulta: " + nome);
    TClientDataSet dados;
    dados.RemoteServer = gv_LocalConnection;
    dados.ProviderName = "DSPConsulta";
    dados.CommandText =
        "SELECT " + pCampoRetorno + " FROM " + pTabela + " WHERE " + pCampoCodigo + " = " + QuotedStr(pCodigo);
    // Without a shared server the query is not opened here.
    if (TDMServer* servidor = ServidorCompartilhado())
        servidor->Open_Dataset(dados);
    return dados.FieldByName(pCampoRetorno).AsString();
}

QString TFactorySQL::RetornaNomeTabelaObjeto(const TModel& pObjeto)
{
    const char* tabela = pObjeto.Descricao().Tabela;
    // An entity with no table gives an empty name.
    return tabela ? QString::fromUtf8(tabela) : QString();
}

QString TFactorySQL::RetornaChaveTabelaObjeto(const TModel& pObjeto)
{
    QStringList chaves;
    for (const TCampo& campo : pObjeto.Descricao().Campos)
        if (campo.Chave())
            chaves << campo.Nome();
    return chaves.join(',');
}

bool TFactorySQL::EhCampoTipoNumerico(const TModel& pObjeto, const QString& p_NomeCampo)
{
    const TCampo* campo = pObjeto.Descricao().Campo(p_NomeCampo);
    // Only currency and integer columns count as numeric; a float column gives false.
    return campo && (campo->TipoCampo() == TFieldType::ftCurrency || campo->TipoCampo() == TFieldType::ftInteger);
}

bool TFactorySQL::EhCampoTipoData(const TModel& pObjeto, const QString& p_NomeCampo)
{
    // Everything up to the first '.' is dropped. With no dot, indexOf gives -1, so the whole name
    // is looked up.
    const TCampo* campo = pObjeto.Descricao().Campo(p_NomeCampo.mid(p_NomeCampo.indexOf('.') + 1));
    // Only date and date-time columns count; a time-only column gives false.
    return campo && (campo->TipoCampo() == TFieldType::ftDate || campo->TipoCampo() == TFieldType::ftDateTime);
}

bool TFactorySQL::TemCampoFoneticoAssociado(const TModel& pObjeto, const QString& p_NomeCampo)
{
    const TCampo* campo = pObjeto.Descricao().Campo(p_NomeCampo);
    return campo && campo->CampoFonetico();
}

bool TFactorySQL::PreencheuCampoCompleto(const TModel& pObjeto, const QString& p_NomeCampo,
                                         const QString& p_Conteudo)
{
    // The first text column named p_NomeCampo, or whose search column is, decides the result; no
    // match gives false.
    for (const TCampo& campo : pObjeto.Descricao().Campos)
        if (campo.TipoCampo() == TFieldType::ftString
            && (campo.Nome() == p_NomeCampo || campo.CampoPesquisa() == p_NomeCampo))
            return p_Conteudo.size() == campo.Tamanho();
    return false;
}

QString TFactorySQL::TextoDataHora(TDateTime p_DataHora)
{
    QString texto = DateToStr(p_DataHora);
    const QTime hora = TDateTimeParaHora(p_DataHora);
    // Midnight adds no time part, so a pure date stays 10 characters long.
    if (hora != QTime(0, 0))
        texto += " " + hora.toString("hh:mm:ss");
    // The zero day 30/12/1899 stands for a time alone. Its time sits after the date and a blank,
    // and an empty time means midnight.
    if (texto.left(10) == "30/12/1899") {
        const QString soHora = texto.mid(11, 8);
        return soHora.isEmpty() ? QString("00:00:00") : soHora;
    }
    // Swaps day and month: DD/MM/YYYY hh:mm:ss becomes MM/DD/YYYY hh:mm:ss, keeping everything
    // from the year onward.
    return texto.mid(3, 3) + texto.left(3) + texto.mid(6);
}
