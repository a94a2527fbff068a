/*
 * Turns a binary column's bytes into a picture and back. LeImagemBlob first tries the bytes as a
 * picture. Only when that fails does LeZip open them as an in-memory ZIP archive, find a picture
 * entry by its bare name and read it through LeEntrada. BytesImagemBlob goes the other way and
 * always writes PNG.
 */
#include "untImagemBlob.h"

#include <QBuffer>
#include <QString>

#include <zip.h>

#include <memory>

namespace {

// A larger entry is not a logo: it is not read.
constexpr zip_uint64_t MaiorFoto = 64 * 1024 * 1024;

// Deleter for the archive handle. zip_discard closes without writing anything back, which suits an
// archive opened read-only from memory.
struct TFechaZip
{
    void operator()(zip_t* p_Zip) const { zip_discard(p_Zip); }
};

// The entry's bare file name (archives may keep folders in front of it).
QString NomeSimples(const char* p_Nome)
{
    QString nome = QString::fromUtf8(p_Nome);
    // Backslashes count as separators, so "fotos\FOTO.JPG" gives "FOTO.JPG". With no separator,
    // lastIndexOf is -1 and mid(0) keeps the whole name.
    nome.replace('\\', '/');
    return nome.mid(nome.lastIndexOf('/') + 1);
}

QByteArray LeEntrada(zip_t* p_Zip, zip_uint64_t p_Indice)
{
    zip_stat_t info;
    // The size must be known and at most MaiorFoto before a buffer that large is allocated. Any
    // failure gives an empty array, which QImage::fromData turns into a null image.
    if (zip_stat_index(p_Zip, p_Indice, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE) || info.size > MaiorFoto)
        return {};
    zip_file_t* arquivo = zip_fopen_index(p_Zip, p_Indice, 0);
    if (!arquivo)
        return {};
    QByteArray dados(qsizetype(info.size), '\0');
    const zip_int64_t lidos = zip_fread(arquivo, dados.data(), info.size);
    zip_fclose(arquivo);
    // A short read also gives an empty array rather than a cut-off picture.
    return lidos == zip_int64_t(info.size) ? dados : QByteArray();
}

TImagemBlob LeZip(const QByteArray& p_Bytes)
{
    TImagemBlob resultado;
    zip_error_t erro;
    zip_error_init(&erro);
    // With 0 the source does not free the buffer, so p_Bytes must outlive the archive; it does,
    // because the archive is closed when this function returns.
    zip_source_t* fonte = zip_source_buffer_create(p_Bytes.constData(), zip_uint64_t(p_Bytes.size()), 0, &erro);
    if (!fonte)
        return resultado;
    std::unique_ptr<zip_t, TFechaZip> zip(zip_open_from_source(fonte, ZIP_RDONLY, &erro));
    zip_error_fini(&erro);
    if (!zip) {
        // When the open fails the caller still owns the source, so it is freed here. On success
        // the archive owns it.
        zip_source_free(fonte);
        return resultado;
    }
    // From here on the bytes were a readable archive, so the default Ilegivel becomes SemFoto
    // unless some entry matches.
    resultado.Situacao = TImagemBlob::TSituacao::SemFoto;
    const zip_int64_t entradas = zip_get_num_entries(zip.get(), 0);
    // Each name is tried against every entry before the next name is tried, so a FOTO.JPG anywhere
    // wins over a FOTO.BMP listed earlier.
    for (const char* procurado : {"FOTO.JPG", "FOTO.JPEG", "FOTO.BMP"})
        for (zip_int64_t i = 0; i < entradas; ++i) {
            const char* nome = zip_get_name(zip.get(), zip_uint64_t(i), 0);
            if (!nome || NomeSimples(nome).compare(procurado, Qt::CaseInsensitive) != 0)
                continue;
            // The first picture file found decides, readable or not.
            resultado.Imagem = QImage::fromData(LeEntrada(zip.get(), zip_uint64_t(i)));
            resultado.Situacao =
                resultado.Imagem.isNull() ? TImagemBlob::TSituacao::Ilegivel : TImagemBlob::TSituacao::Imagem;
            return resultado;
        }
    return resultado;
}

} // namespace

TImagemBlob LeImagemBlob(const QByteArray& p_Bytes)
{
    TImagemBlob resultado;
    if (resultado.Imagem.loadFromData(p_Bytes)) {
        resultado.Situacao = TImagemBlob::TSituacao::Imagem;
        return resultado;
    }
    return LeZip(p_Bytes);
}

QByteArray BytesImagemBlob(const QImage& p_Imagem)
{
    if (p_Imagem.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    p_Imagem.save(&buffer, "PNG");
    return bytes;
}
