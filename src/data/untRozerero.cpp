/*
 * Loads the office's parameters into the single process-wide TRozerero through the TDMClient
 * gateway. GetParametrosRozerero first resets the object to its defaults, then reads one row of
 * SP_PARAMETROROZERERO for the workstation. It converts a few columns (seconds and minutes to
 * milliseconds, zero to a default sheet count, "S"/"N" text to flags) and keeps the raw row in
 * Parametros. After that it reads two CONFIGURACAO entries and the holiday flag, in that order. A
 * data set that comes back null returns early, so every field set after that point keeps its
 * default.
 */
#include "untRozerero.h"

#include "udmDMClient.h"
#include "diagnostics/untLog.h"
#include "platform/SysUtils.h"

namespace {
// The select list that SQLParametros sends. Every column that GetParametrosRozerero reads by name,
// including those in ColunasSN, appears in this list.
const char* const Colunas =
    "O_MASCARA_NASC, O_MASCARA_OBITO, O_MASCARA_NATIMORTO, O_MASCARA_CASACIV, O_ISS, O_LIVRO_DIARIO, "
    "O_CODESCREVENTE, O_CODLOCALIDADE, O_MASCARA_CASAREL, O_MASCARA_PROC, O_MASCARA_ESCRIT, O_MASCARA_LIVROE, "
    "O_MESMA_SEQ_PJ_PF, O_BUSCAFONETICA, O_RECIBO_CAIXA, O_FOLHASCOMPARECE, O_FVCOMPARECE, O_NOMES_ETIQUETA, "
    "O_RELIGIOSO_UNIAOESTAVEL, O_GERAR_MATRICULA_CNJ, O_ALERTA_AUTENTICACAO, O_ESCREVENTE_ETIQUETA, "
    "O_UF_PESQUISA, O_MUN_PESQUISA, O_DIST_PESQUISA, O_COD_ROZERERO, O_COD_CART_TAB, O_FOLHASNASCIMENTO, "
    "O_FOLHASOBITO, O_TIPO_IMP_ETIQUETA, O_FVNASCIMENTO, O_MESMA_SEQ_PROT_TDPJ, O_COMPATIB_MOD_CENSEC, "
    "O_TIPO_SENHA, O_TEMPOSENHA, O_TIPO_IMP_CAIXA, O_NUMVIAPROTOCOLO, O_INFORMAR_SENHA_AUT_REC, "
    "O_TIPOPESSOA_RECIBO, O_TELA_PREF_NORMAL, O_CODNACAO, O_POSSUICAIXA, O_CODATEND_TERM, "
    "O_BUSCAFONETICAUSUARIO, O_PREENCHE_NOME, O_PREENCHE_ENDERECO, O_PREENCHE_DOCPROF, O_QTDE_ATEND_NORMAL, "
    "O_TIPO_ATEND_TERMINAL, O_FOLHASCASAMENTO, O_FOLHASCASA_UE, O_FVCASAMENTO, O_FVCASA_UE, O_NOMECELEBRANTE, "
    "O_NOMELOCALCASAMENTO, O_FOLHASLIVROE, O_FVLIVROE, O_ALERTASENHA_OCIOSO, O_ALERTASENHA_ATENDENDO, "
    "O_TIPO_ORDEM_FEITO, O_SENHASALERTA, O_SENHASQUEATENDO, O_PROTOCOLO_CERTIDAO, O_HOMOLOGACAO, O_PROTNOTAS, "
    "O_EDITAL_PROCL_ELETR, O_CCVMS_CLIENT_ID, O_CCVMS_CLIENT_SECRET, O_MARGSUPLIVROPROT, O_MARGESQLIVROPROT, "
    "O_HABREIMPETIQ_FIRMA, O_HABREIMPETIQ_AUTENT, O_HABREIMPETIQ_TDPJ, O_HABREIMPETIQ_TAB, "
    "O_HABREIMPETIQ_REGCIV, O_TIPO_ETIQ_AUTENTICACAO, O_TIPO_ETIQ_FIRMA, O_TIPO_ETIQ_CERT_RC, "
    "O_TIPO_ETIQ_CERT_RTDPJ, O_TIPO_ETIQ_CERT_NOTAS, O_TIPO_ETIQ_APOSTILA, O_TIPO_CARTAO_PF, O_TIPO_CARTAO_PJ, "
    "O_TIPO_TERMO_COMP, O_NUM_TERMOCOMP_FOLHA, O_CODROZERERO_CRA, O_CODCRA_CENPROT, O_FOLHASPROTESTO, "
    "O_FLSPROTOCOLO_PROTESTO, O_PROTOCOLO_PROTESTO_FV, O_MASCARA_PROTOC_PROTESTO, O_QTDE_PROTOC_PROTESTO_FLH, "
    "O_ENCERR_LV_PROTOC_PROT, O_INTIMACAO_PROTESTO, O_DESLOCA_PROTESTO, O_JUROS_PROTESTO, O_TIPO_COB_PROTESTO, "
    "O_TIPO_ETIQ_PROTESTO, O_PR_NOTAS_SOLICITADO, O_PR_NOTAS_AUTORIZADO, O_PR_NOT_AUTATOINTERNO, "
    "O_COD_BOAVISTA, O_COD_EMBRATEL";
}

TRozerero& TRozerero::GetInstance()
{
    // A function-local static is built on the first call only, and C++ makes that initialisation
    // thread-safe, so every caller shares this one object.
    static TRozerero instancia;
    return instancia;
}

QString TRozerero::SQLParametros(const QString& p_NomeEstacao, int p_CodUsuario)
{
    // FIRST 1 returns at most one row, even if the procedure yields more. The workstation name
    // goes through QuotedStr and the user id is written as a plain decimal number.
    return QString("SELECT FIRST 1 ") + Colunas + " FROM SP_PARAMETROROZERERO(" + QuotedStr(p_NomeEstacao) + ", "
           + QString::number(p_CodUsuario) + ")";
}

namespace {

// Each of these columns becomes one Sinalizadores entry. The entry is true only when the text is
// exactly "S", so "s", "N" or an empty value all give false.
const char* const ColunasSN[] = {"O_HOMOLOGACAO", "O_HABREIMPETIQ_FIRMA", "O_HABREIMPETIQ_AUTENT",
                                 "O_HABREIMPETIQ_TDPJ", "O_HABREIMPETIQ_REGCIV", "O_HABREIMPETIQ_TAB",
                                 "O_EDITAL_PROCL_ELETR", "O_INFORMAR_SENHA_AUT_REC", "O_LIVRO_DIARIO",
                                 "O_PR_NOTAS_SOLICITADO", "O_PR_NOTAS_AUTORIZADO", "O_PR_NOT_AUTATOINTERNO"};

// Looks up a single CONTEUDO by machine, identifier and parameter. All three values are quoted,
// and the callers read only the first row.
QString SQLConfiguracao(const QString& p_Maquina, const QString& p_Identificador, const QString& p_Parametro)
{
    return "SELECT CONTEUDO FROM CONFIGURACAO WHERE MAQUINA = " + QuotedStr(p_Maquina) + " AND IDENTIFICADOR = "
           + QuotedStr(p_Identificador) + " AND PARAMETRO = " + QuotedStr(p_Parametro);
}

} // namespace

void TRozerero::GetParametrosRozerero(TDMClient& p_DMClient, const QString& p_NomeEstacao,
                                      const QDate& p_DataAtual)
{
    *this = TRozerero(); // the fixed defaults
    // The same user id 0 also forms the machine key "UCIDUSER=0" of the print-mode lookup below.
    constexpr int CodUsuario = 0; // nobody logs in to the display
    auto consulta = p_DMClient.GetClientDataSet(nullptr, SQLParametros(p_NomeEstacao, CodUsuario), QString(),
                                                QString(), false, true);
    if (!consulta)
        return;
    // These lambdas hold consulta by reference, so they read whatever row the data set is on when
    // they are called.
    const auto inteiro = [&](const char* p_Coluna) { return consulta->FieldByName(p_Coluna).AsInteger(); };
    const auto texto = [&](const char* p_Coluna) { return consulta->FieldByName(p_Coluna).AsString(); };
    // Replaces zero with the default and keeps any other value: zeroVira(0, 300) gives 300,
    // zeroVira(250, 300) gives 250.
    const auto zeroVira = [](int p_Valor, int p_Padrao) { return p_Valor == 0 ? p_Padrao : p_Valor; };
    if (!consulta->Eof()) {
        // Copies every returned field before any conversion. Parametros therefore keeps the stored
        // values, for example O_TEMPOSENHA before it is multiplied by 1000.
        for (const QString& campo : consulta->Campos())
            Parametros.insert(campo, consulta->FieldByName(campo).Value);
        // The stored value is multiplied by 1000 to reach the milliseconds the header gives, so 5
        // becomes 5000.
        O_TEMPOSENHA = inteiro("O_TEMPOSENHA") * 1000;
        // Each unit is 60000 ms, so a stored 3 becomes 180000.
        O_ALERTASENHA_ATENDENDO = inteiro("O_ALERTASENHA_ATENDENDO") * 60000;
        O_ALERTASENHA_OCIOSO = inteiro("O_ALERTASENHA_OCIOSO") * 60000;
        O_FOLHASCOMPARECE = zeroVira(inteiro("O_FOLHASCOMPARECE"), 300);
        O_FOLHASNASCIMENTO = zeroVira(inteiro("O_FOLHASNASCIMENTO"), 300);
        O_FOLHASOBITO = zeroVira(inteiro("O_FOLHASOBITO"), 300);
        O_NUM_TERMOCOMP_FOLHA = zeroVira(inteiro("O_NUM_TERMOCOMP_FOLHA"), 1);
        // These three take the stored value as it is. The 1.78 and 1.85 margins survive only when
        // there is no row.
        O_ISS = consulta->FieldByName("O_ISS").AsFloat();
        O_MARGSUPLIVROPROT = consulta->FieldByName("O_MARGSUPLIVROPROT").AsFloat();
        O_MARGESQLIVROPROT = consulta->FieldByName("O_MARGESQLIVROPROT").AsFloat();
        O_INTIMACAO_PROTESTO = inteiro("O_INTIMACAO_PROTESTO");
        O_DESLOCA_PROTESTO = inteiro("O_DESLOCA_PROTESTO");
        O_JUROS_PROTESTO = inteiro("O_JUROS_PROTESTO");
        for (const char* coluna : ColunasSN)
            Sinalizadores.insert(coluna, texto(coluna) == "S");
        // True for any text other than exactly "M", including an empty one.
        O_TIPO_SENHA = texto("O_TIPO_SENHA") != "M";
        O_PREENCHE_NOME = texto("O_PREENCHE_NOME").trimmed();
        O_PREENCHE_ENDERECO = texto("O_PREENCHE_ENDERECO").trimmed();
        O_PREENCHE_DOCPROF = texto("O_PREENCHE_DOCPROF").trimmed();
        O_COD_EMBRATEL = texto("O_COD_EMBRATEL").trimmed();
    }
    // With no row these read as 0, false or empty.
    O_CODNACAO = inteiro("O_CODNACAO");
    O_POSSUICAIXA = texto("O_POSSUICAIXA") == "S";
    O_CODATEND_TERM = inteiro("O_CODATEND_TERM");
    O_TIPO_ATEND_TERMINAL = texto("O_TIPO_ATEND_TERMINAL");
    O_BUSCAFONETICA = texto("O_BUSCAFONETICAUSUARIO");
    // Closed before the next lookup opens its own data set on the same client.
    consulta->Close();

    auto termo = p_DMClient.GetClientDataSet(
        nullptr, SQLConfiguracao("UCIDUSER=" + QString::number(CodUsuario), "TERMO_COMPARECIMENTO", "IMPRESSÃO"),
        QString(), QString(), false, true);
    if (!termo)
        return;
    // Only an exact "D" changes the mode. Any other content, or no row, leaves the "V" that the
    // reset at the top restored.
    if (!termo->Eof() && termo->FieldByName("CONTEUDO").AsString() == "D")
        ModoImpressaoTermo = "D";

    // This runs before the folder lookup, so Feriado is already set even if that last data set
    // fails to open.
    Feriado = FeriadoCadastrado(p_DMClient, p_DataAtual);

    auto pastas = p_DMClient.GetClientDataSet(
        nullptr, SQLConfiguracao("#CONFIG_SISTEMA#", "PASTA_TABELIONATO", "SEPARADAS"), QString(), QString(), false,
        true);
    if (!pastas)
        return;
    // False both when the entry is missing and when it holds anything other than "S".
    PastasSeparadas = !pastas->Eof() && pastas->FieldByName("CONTEUDO").AsString() == "S";
}

bool TRozerero::FeriadoCadastrado(TDMClient& p_DMClient, const QDate& p_DataBase)
{
    auto consulta = p_DMClient.GetClientDataSet(
        nullptr, "SELECT FIRST 1 DATA FROM FERIADO WHERE DATA >= " + QuotedStr(DataAnoMesDia("/", p_DataBase)),
        QString(), QString(), false, false);
    // True only when the look-up opened and returned at least one row.
    return consulta && !consulta->Eof();
}
