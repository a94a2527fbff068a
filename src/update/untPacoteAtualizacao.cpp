/*
 * Creates and unpacks release archives through libzip. ExtraiPacote opens an archive with stricter
 * consistency checks and lets ConfereEntradas validate every entry before any file is written:
 * name, type, sizes, compression ratio and duplicates. ExtraiItem then streams each accepted entry
 * into a new owner-only file under its bare name. On any failure ExtraiPacote deletes the files it
 * has listed as written and returns the reason. CriaPacote works the other way and stores each
 * entry's Unix mode in the external attributes, where EhPasta reads file types back.
 */
#include "untPacoteAtualizacao.h"

#include "platform/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <zip.h>

#include <memory>

namespace {

// Selects the Unix file-type bits of a mode, as S_IFMT does.
constexpr quint32 MascaraTipo = 0170000;
// The directory bit of DOS file attributes, used for entries not made on Unix.
constexpr quint32 AtributoPastaDos = 0x10;
// Entries are copied in 64 KiB chunks, so memory use does not grow with an entry's size.
constexpr qint64 Pedaco = 64 * 1024;

struct TFechaZip
{
    // zip_discard frees the handle without writing pending changes, which is what every early
    // return needs.
    void operator()(zip_t* p_Zip) const { zip_discard(p_Zip); }
};
using TZip = std::unique_ptr<zip_t, TFechaZip>;

QString TextoErroZip(int p_Codigo)
{
    zip_error_t erro;
    zip_error_init_with_code(&erro, p_Codigo);
    const QString texto = QString::fromUtf8(zip_error_strerror(&erro));
    zip_error_fini(&erro);
    return texto;
}

// One file of the archive that passed the checks.
struct TItem
{
    zip_uint64_t Indice;
    QString Nome; // bare
    // The uncompressed size from the archive, checked against the limits and then enforced by
    // ExtraiItem.
    qint64 Tamanho;
};

// Why a stored name may not be used, or empty. Both slashes separate folders:
// archives made on Windows may use the backslash.
QString NomeRecusado(const QString& p_Nome)
{
    // A drive letter such as C: counts as an absolute path.
    static const QRegularExpression unidade("^[A-Za-z]:");
    QString nome = p_Nome;
    // Backslashes become slashes first so every later test covers both separators: "a\..\b"
    // becomes "a/../b" and is refused for its ".." part.
    nome.replace('\\', '/');
    if (nome.isEmpty() || nome.contains(QChar(0)))
        return "entrada sem nome válido";
    if (nome.startsWith('/') || unidade.match(nome).hasMatch())
        return "entrada com caminho absoluto: " + p_Nome;
    if (nome.split('/').contains(".."))
        return "entrada com \"..\" no caminho: " + p_Nome;
    return {};
}

QString NomeSimples(const QString& p_Nome)
{
    QString nome = p_Nome;
    nome.replace('\\', '/');
    // The last part of the path: "bin\prog" gives "prog".
    return nome.section('/', -1);
}

// Whether the entry is a folder; links and special files are refused.
bool EhPasta(zip_t* p_Zip, zip_uint64_t p_Indice, const QString& p_Nome)
{
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    if (zip_file_get_external_attributes(p_Zip, p_Indice, 0, &sistema, &atributos) != 0)
        throw Exception("atributos ilegíveis: " + p_Nome);
    bool pasta = p_Nome.endsWith('/') || p_Nome.endsWith('\\');
    if (sistema == ZIP_OPSYS_UNIX) {
        // The Unix mode sits in the high 16 bits of the attributes.
        const quint32 tipo = (atributos >> 16) & MascaraTipo;
        if (tipo == ModoLink)
            throw Exception("entrada que é um link simbólico: " + p_Nome);
        if (tipo == ModoPasta)
            pasta = true;
        else if (tipo != 0 && tipo != ModoArquivo)
            throw Exception("entrada que é um arquivo especial: " + p_Nome);
    } else if (atributos & AtributoPastaDos) {
        pasta = true;
    }
    return pasta;
}

QList<TItem> ConfereEntradas(zip_t* p_Zip, const TLimitesPacote& p_Limites)
{
    QList<TItem> itens;
    QSet<QString> nomes;
    qint64 total = 0;
    const zip_int64_t quantidade = zip_get_num_entries(p_Zip, 0);
    for (zip_int64_t i = 0; i < quantidade; ++i) {
        zip_stat_t info;
        zip_stat_init(&info);
        if (zip_stat_index(p_Zip, zip_uint64_t(i), 0, &info) != 0 || !(info.valid & ZIP_STAT_NAME)
            || !(info.valid & ZIP_STAT_SIZE) || !(info.valid & ZIP_STAT_COMP_SIZE))
            throw Exception("entrada ilegível");
        const QString nome = QString::fromUtf8(info.name);
        if (const QString motivo = NomeRecusado(nome); !motivo.isEmpty())
            throw Exception(motivo);
        // Folders are skipped, never created, so every file lands directly in the target folder.
        if (EhPasta(p_Zip, zip_uint64_t(i), nome))
            continue;
        const QString simples = NomeSimples(nome);
        if (simples.isEmpty() || simples == ".")
            throw Exception("entrada sem nome de arquivo: " + nome);
        // A size beyond the range of qint64 becomes negative here and is refused on the next test.
        const qint64 tamanho = qint64(info.size);
        total += tamanho;
        if (tamanho < 0 || total > p_Limites.TamanhoTotal)
            throw Exception(QString("o conteúdo descompactado passa de %1 bytes").arg(p_Limites.TamanhoTotal));
        // Only entries above the exempt size face the ratio: a 2 MiB entry packed into 10 KiB
        // gives 2097152 > 100 × 10240 and is refused, while a 512 KiB entry passes whatever its
        // ratio.
        if (tamanho > p_Limites.TamanhoLivreDeTaxa && tamanho > p_Limites.TaxaMaxima * qint64(info.comp_size))
            throw Exception(QString("taxa de compressão acima de %1 para 1 em %2").arg(p_Limites.TaxaMaxima).arg(nome));
        // Duplicates are found by lowercase bare name, so "a/Prog" and "b/prog" collide although
        // their paths differ.
        if (nomes.contains(simples.toLower()))
            throw Exception(QString("dois arquivos chamados %1").arg(simples));
        nomes.insert(simples.toLower());
        itens.append({zip_uint64_t(i), simples, tamanho});
    }
    return itens;
}

// Writes one checked entry; the stored size is a promise the data must keep.
void ExtraiItem(zip_t* p_Zip, const TItem& p_Item, const QString& p_Pasta)
{
    // Created here and now (never through a link or over a file put there
    // before), readable by this user only.
    QFile destino(QDir(p_Pasta).filePath(p_Item.Nome));
    // NewOnly fails on any existing name, a link included, so extraction never writes through or
    // over something already in the folder.
    if (!destino.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        throw Exception(QString("não foi possível criar %1: %2").arg(destino.fileName(), destino.errorString()));
    zip_file_t* entrada = zip_fopen_index(p_Zip, p_Item.Indice, 0);
    if (!entrada)
        throw Exception(QString("não foi possível ler %1 do pacote: %2").arg(p_Item.Nome, QString::fromUtf8(zip_strerror(p_Zip))));
    QByteArray pedaco(Pedaco, Qt::Uninitialized);
    qint64 lidos = 0;
    QString erro;
    for (;;) {
        const zip_int64_t n = zip_fread(entrada, pedaco.data(), zip_uint64_t(pedaco.size()));
        if (n < 0) {
            erro = QString("%1 está corrompido no pacote: %2").arg(p_Item.Nome, QString::fromUtf8(zip_file_strerror(entrada)));
            break;
        }
        if (n == 0)
            break;
        lidos += n;
        // The declared size is enforced during reading, before the chunk is written, so an entry
        // larger than declared never writes past that size.
        if (lidos > p_Item.Tamanho) {
            erro = QString("%1 é maior do que o pacote declara").arg(p_Item.Nome);
            break;
        }
        if (destino.write(pedaco.constData(), n) != n) {
            erro = QString("não foi possível gravar %1: %2").arg(destino.fileName(), destino.errorString());
            break;
        }
    }
    // Closed before any throw so the libzip file handle is not left open.
    zip_fclose(entrada);
    if (erro.isEmpty() && lidos != p_Item.Tamanho)
        erro = QString("%1 é menor do que o pacote declara").arg(p_Item.Nome);
    if (erro.isEmpty() && !destino.flush())
        erro = QString("não foi possível gravar %1: %2").arg(destino.fileName(), destino.errorString());
    if (!erro.isEmpty()) {
        // The partial file is removed here because ExtraiPacote cleans up only names already added
        // to its list.
        destino.remove();
        throw Exception(erro);
    }
}

} // namespace

bool CriaPacote(const QString& p_Arquivo, const QList<TEntradaPacote>& p_Entradas, QString& p_Erro)
{
    int codigo = 0;
    TZip zip(zip_open(QFile::encodeName(p_Arquivo).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo));
    if (!zip) {
        p_Erro = "não foi possível criar " + p_Arquivo + ": " + TextoErroZip(codigo);
        return false;
    }
    for (const TEntradaPacote& entrada : p_Entradas) {
        const QByteArray nome = entrada.Nome.toUtf8();
        zip_int64_t indice = -1;
        if ((entrada.Modo & MascaraTipo) == ModoPasta) {
            // zip_dir_add stores a folder entry; its mode is still set below.
            indice = zip_dir_add(zip.get(), nome.constData(), ZIP_FL_ENC_UTF_8);
        } else if (zip_source_t* fonte = zip_source_buffer(zip.get(), entrada.Dados.constData(),
                                                            zip_uint64_t(entrada.Dados.size()), 0)) {
            indice = zip_file_add(zip.get(), nome.constData(), fonte, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (indice < 0)
                zip_source_free(fonte);
            else
                zip_set_file_compression(zip.get(), zip_uint64_t(indice), ZIP_CM_DEFLATE, 0);
        }
        if (indice < 0
            || zip_file_set_external_attributes(zip.get(), zip_uint64_t(indice), 0, ZIP_OPSYS_UNIX,
                                                entrada.Modo << 16) != 0) {
            p_Erro = "não foi possível incluir " + entrada.Nome + ": " + QString::fromUtf8(zip_strerror(zip.get()));
            return false;
        }
    }
    // The archive is written only here; if this fails the handle stays valid and TZip discards it.
    if (zip_close(zip.get()) != 0) {
        p_Erro = "não foi possível gravar " + p_Arquivo + ": " + QString::fromUtf8(zip_strerror(zip.get()));
        return false;
    }
    // zip_close has already freed the handle, so TZip must not pass it to zip_discard.
    zip.release(); // closed
    return true;
}

TExtracao ExtraiPacote(const QString& p_Arquivo, const QString& p_Pasta, const TLimitesPacote& p_Limites)
{
    TExtracao resultado;
    int codigo = 0;
    // ZIP_CHECKCONS makes libzip run stricter consistency checks at open and fail when they do not
    // pass.
    TZip zip(zip_open(QFile::encodeName(p_Arquivo).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &codigo));
    if (!zip) {
        resultado.Erro = "o arquivo recebido não é um pacote ZIP válido (" + TextoErroZip(codigo) + ")";
        return resultado;
    }
    try {
        // ConfereEntradas runs in full before the first ExtraiItem, so a bad entry anywhere means
        // no file is written.
        for (const TItem& item : ConfereEntradas(zip.get(), p_Limites)) {
            ExtraiItem(zip.get(), item, p_Pasta);
            resultado.Arquivos << item.Nome;
        }
    } catch (const Exception& erro) {
        // Removes the files completed before the failure.
        for (const QString& arquivo : std::as_const(resultado.Arquivos))
            QFile::remove(QDir(p_Pasta).filePath(arquivo));
        resultado.Arquivos.clear();
        resultado.Erro = "pacote recusado: " + erro.Message();
    }
    return resultado;
}
