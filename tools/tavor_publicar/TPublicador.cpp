/*
 * Publishes a signed release of an executable, or writes a new key pair. Executa checks the
 * arguments and either calls GeraChave or calls Publica. Publica makes every check before it
 * touches the database: the file is ELF, its embedded version matches, and the secret key can be
 * read. It then packs the executable and its signature into a ZIP. Registra reads the module's
 * previous version and writes the package in one write transaction. Refusals go through Falha
 * (code 1) and wrong usage through Uso (code 2).
 */
#include "TPublicador.h"

#include "data/untSQLConnection.h"
#include "platform/IniFile.h"
#include "platform/SysUtils.h"
#include "update/untAssinatura.h"
#include "update/untPacoteAtualizacao.h"
#include "update/untVersao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The database login when TAVOR_CLIENTE.INI does not give one: the same
// defaults the display uses.
const QString UsuarioPadrao = "SYSDBA";
const QString SenhaPadrao = "pondlight";
// Matches VERSAO VARCHAR(20) in SQLRegistro, so a version that passes VersaoValida always fits the
// column.
constexpr int TamanhoColunaVersao = 20;

// The registration in one statement: the module is made when missing, and the
// module's release rows are replaced, or one is added.
const QString SQLRegistro = R"(EXECUTE BLOCK (NOME VARCHAR(100) = ?, VERSAO VARCHAR(20) = ?, ARQUIVO BLOB SUB_TYPE BINARY = ?)
AS
  DECLARE VARIABLE ID INTEGER;
BEGIN
  SELECT FIRST 1 UC_IDMODULO FROM UC_MODULOS WHERE NOMEEXECUTAVEL = :NOME INTO :ID;
  IF (ID IS NULL) THEN
  BEGIN
    SELECT COALESCE(MAX(UC_IDMODULO), 0) + 1 FROM UC_MODULOS INTO :ID;
    INSERT INTO UC_MODULOS (UC_IDMODULO, NOMEEXECUTAVEL) VALUES (:ID, :NOME);
  END
  UPDATE UC_VERSAO SET VERSAO = :VERSAO, ARQUIVO = :ARQUIVO WHERE UC_IDMODULO = :ID;
  IF (ROW_COUNT = 0) THEN
    INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO, ARQUIVO)
      VALUES (GEN_ID(GEN_UC_VERSAO, 1), :ID, :VERSAO, :ARQUIVO);
END)";

// Each of the four groups has at most five digits, so toUInt cannot overflow. "1.2.3.70000" fails
// the 65535 limit. "65535.65535.65535.65535" passes the pattern and the limit but has 23
// characters, so the length check rejects it.
bool VersaoValida(const QString& p_Versao)
{
    static const QRegularExpression padrao("^(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})$");
    const auto achado = padrao.match(p_Versao);
    if (!achado.hasMatch() || p_Versao.size() > TamanhoColunaVersao)
        return false;
    for (int i = 1; i <= 4; ++i)
        if (achado.captured(i).toUInt() > 0xFFFF)
            return false;
    return true;
}

// An empty SERVIDOR leaves the bare database path; otherwise the path is "SERVIDOR:BANCO". An
// empty user or password takes the default. A missing INI throws Exception, which Executa turns
// into code 1.
void Conecta(TSQLConnection& p_Conexao)
{
    const QString arquivo = QCoreApplication::applicationDirPath() + "/TAVOR_CLIENTE.INI";
    if (!QFileInfo::exists(arquivo))
        throw Exception("the connection file " + arquivo + " was not found");
    const TIniFile ini(arquivo);
    const QString servidor = ini.ReadString("CLIENTE", "SERVIDOR", QString());
    const QString banco = ini.ReadString("CLIENTE", "BANCO", QString());
    const QString usuario = ini.ReadString("CLIENTE", "USUARIO", QString());
    const QString senha = ini.ReadString("CLIENTE", "SENHA", QString());
    p_Conexao.Params = {"Database=" + (servidor.isEmpty() ? banco : servidor + ':' + banco),
                        "User_Name=" + (usuario.isEmpty() ? UsuarioPadrao : usuario),
                        "Password=" + (senha.isEmpty() ? SenhaPadrao : senha), "ServerCharSet=ISO8859_1"};
    p_Conexao.Open();
}

} // namespace

// The default key path lies under the per-user generic configuration folder that Qt reports.
QString TPublicador::ChavePadrao()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/tavor/chave-atualizacao";
}

TPublicador::TPublicador(QTextStream& p_Saida, QTextStream& p_Erros) : FSaida(p_Saida), FErros(p_Erros) {}

QString TPublicador::Ajuda()
{
    return "tavor_publicar: publishes a release of a program for the displays to install.\n"
           "\n"
           "Usage: tavor_publicar EXECUTABLE --versao 1.2.3.4 [--chave SECRET_KEY]\n"
           "       tavor_publicar gerar-chave [FILE]\n"
           "       tavor_publicar --help\n"
           "\n"
           "The first form packs EXECUTABLE and EXECUTABLE.sig, its Ed25519 signature\n"
           "by the secret key, into a ZIP archive and registers it as the program's\n"
           "release in UC_MODULOS/UC_VERSAO of the database named in the\n"
           "TAVOR_CLIENTE.INI beside this tool. The version must be the one the\n"
           "executable carries. The secret key is this machine's own unless --chave\n"
           "names another: "
           + ChavePadrao()
           + " (made by the\n"
             "first build here, whose displays install only releases it signed).\n"
             "\n"
             "gerar-chave writes a new key pair: the secret key to FILE (readable by its\n"
             "owner only; keep it off the displays) and the public key to FILE.pub, which\n"
             "the display is built with: cmake -DTAVOR_CHAVE_ATUALIZACAO=FILE.pub.\n"
             "Without FILE: this machine's own pair, when it has none yet.\n"
             "\n"
             "Exit codes: 0 done, 1 refused or failed, 2 wrong usage.\n";
}

int TPublicador::Falha(const QString& p_Mensagem)
{
    FErros << "tavor_publicar: " << p_Mensagem << "\n";
    FErros.flush();
    return 1;
}

int TPublicador::Uso(const QString& p_Mensagem)
{
    FErros << "tavor_publicar: " << p_Mensagem << "\n\n" << Ajuda();
    FErros.flush();
    return 2;
}

int TPublicador::Executa(const QStringList& p_Argumentos)
{
    if (p_Argumentos.isEmpty())
        return Uso("nothing to do");
    // Help wins wherever it appears, even after other arguments.
    if (p_Argumentos.contains("--help") || p_Argumentos.contains("-h")) {
        FSaida << Ajuda();
        return 0;
    }
    // gerar-chave counts only as the first argument. With no file name it writes to ChavePadrao.
    if (p_Argumentos.front() == "gerar-chave") {
        if (p_Argumentos.size() > 2)
            return Uso("gerar-chave takes one file name");
        return GeraChave(p_Argumentos.size() == 2 ? p_Argumentos[1] : ChavePadrao());
    }
    QString executavel, versao, chave;
    // Only one argument without a leading dash is allowed, as the executable. A repeated --versao
    // or --chave keeps the last value. The word after either option is taken as its value even if
    // it starts with a dash.
    for (qsizetype i = 0; i < p_Argumentos.size(); ++i) {
        const QString& argumento = p_Argumentos[i];
        if (argumento == "--versao" || argumento == "--chave") {
            if (i + 1 >= p_Argumentos.size())
                return Uso(argumento + " needs a value");
            (argumento == "--versao" ? versao : chave) = p_Argumentos[++i];
        } else if (argumento.startsWith('-') || !executavel.isEmpty()) {
            return Uso("unexpected argument '" + argumento + "'");
        } else {
            executavel = argumento;
        }
    }
    if (executavel.isEmpty() || versao.isEmpty())
        return Uso("an executable and --versao are required");
    if (!VersaoValida(versao))
        return Uso("the version must be four numbers from 0 to 65535 joined by dots, as 1.2.3.4");
    // Only Exception is caught here; EConvertError from the version comparison is handled inside
    // Publica.
    try {
        return Publica(executavel, versao, chave);
    } catch (const Exception& e) {
        return Falha(e.Message());
    }
}

int TPublicador::GeraChave(const QString& p_Arquivo)
{
    // The folder of the key file is created when missing, so a first run can write to ChavePadrao.
    const QString pasta = QFileInfo(p_Arquivo).absolutePath();
    if (!QFileInfo::exists(pasta) && !QDir().mkpath(pasta))
        return Falha("cannot make the folder " + pasta);
    QString erro;
    if (!GravaParChaves(p_Arquivo, GeraParChaves(), erro))
        return Falha(erro);
    FSaida << "secret key: " << p_Arquivo << " (keep it private)\n"
           << "public key: " << p_Arquivo << ".pub (build the display with -DTAVOR_CHAVE_ATUALIZACAO="
           << QFileInfo(p_Arquivo + ".pub").absoluteFilePath() << ")\n";
    return 0;
}

int TPublicador::Publica(const QString& p_Executavel, const QString& p_Versao, const QString& p_Chave)
{
    QFile arquivo(p_Executavel);
    if (!arquivo.open(QIODevice::ReadOnly))
        return Falha("cannot read " + p_Executavel + ": " + arquivo.errorString());
    const QByteArray dados = arquivo.readAll();
    // The file must begin with the four ELF magic bytes.
    if (!dados.startsWith("\x7f" "ELF"))
        return Falha(p_Executavel + " is not an executable (ELF) file");
    // A release whose marker says another version would be installed again
    // at every start of the displays.
    const QString marcada = VersaoExecutavel(p_Executavel, "BUILD");
    if (marcada != p_Versao)
        return Falha(p_Executavel + " carries version " + marcada + ", not " + p_Versao);
    // No display installs a release without a signature: none is published.
    QString erro;
    // LeChave returns an empty array and fills erro when the key cannot be read at the expected
    // size.
    const QByteArray secreta = LeChave(p_Chave.isEmpty() ? ChavePadrao() : p_Chave, TamanhoChaveSecreta, erro);
    if (secreta.isEmpty())
        return Falha(erro);
    const QString nome = QFileInfo(p_Executavel).fileName();
    const QByteArray pacote = Empacota(nome, dados, secreta);
    // Empacota has already reported the failure.
    if (pacote.isEmpty())
        return 1;
    QString anterior;
    // The module is stored under its upper-cased file name. An exception from the connection or
    // the transaction goes up to Executa.
    Registra(nome.toUpper(), p_Versao, pacote, anterior);
    try {
        // A version that is not newer only draws a warning; the release is already registered by
        // this point.
        if (!anterior.isEmpty() && !ExisteNovaVersao(anterior, p_Versao))
            FErros << "tavor_publicar: warning: displays running " << anterior << " do not take " << p_Versao
                   << " for a newer version\n";
    } catch (const EConvertError&) {
        FErros << "tavor_publicar: warning: " << p_Versao << " cannot be compared with " << anterior << "\n";
    }
    FSaida << "published " << nome.toUpper() << " " << p_Versao << " (signed), " << pacote.size() << " bytes"
           << (anterior.isEmpty() ? QString() : ", replacing " + anterior) << "\n";
    return 0;
}

QByteArray TPublicador::Empacota(const QString& p_Nome, const QByteArray& p_Dados, const QByteArray& p_ChaveSecreta)
{
    // The archive holds the executable with mode 0755 and its signature, named NAME.sig, with mode
    // 0644.
    const QList<TEntradaPacote> entradas{{p_Nome, p_Dados, ModoArquivo | 0755},
                                         {p_Nome + ".sig", Assina(p_Dados, p_ChaveSecreta), ModoArquivo | 0644}};
    QTemporaryDir pasta;
    QString erro;
    const QString caminho = pasta.filePath("pacote.zip");
    // pacote is declared after pasta and so is destroyed first: the file is closed before the
    // temporary folder and the ZIP inside it are removed.
    QFile pacote(caminho);
    if (!pasta.isValid() || !CriaPacote(caminho, entradas, erro) || !pacote.open(QIODevice::ReadOnly)) {
        // CriaPacote's own message is preferred; otherwise the QFile error is shown.
        Falha("cannot make the archive: " + (erro.isEmpty() ? pacote.errorString() : erro));
        return {};
    }
    return pacote.readAll();
}

void TPublicador::Registra(const QString& p_Modulo, const QString& p_Versao, const QByteArray& p_Pacote,
                           QString& p_Anterior)
{
    TSQLConnection conexao;
    Conecta(conexao);
    // Only the first row found is taken as the previous version; with no row p_Anterior stays as
    // the caller passed it.
    const TResultado anterior = conexao.Consulta(
        "SELECT V.VERSAO FROM UC_VERSAO V JOIN UC_MODULOS M ON (V.UC_IDMODULO = M.UC_IDMODULO) WHERE "
        "M.NOMEEXECUTAVEL = "
        + QuotedStr(p_Modulo));
    if (!anterior.Linhas.empty())
        p_Anterior = anterior.Linhas.front().front().toString();
    // The module row, when created, and the release row are written together and committed by
    // Confirma.
    TTransacaoEscrita transacao(conexao);
    transacao.Executa(SQLRegistro, {p_Modulo, p_Versao, p_Pacote});
    transacao.Confirma();
}
