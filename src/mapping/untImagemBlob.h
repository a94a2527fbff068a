// Pictures kept in binary columns: the picture's own bytes (any format the
// image library reads) or a ZIP archive holding FOTO.JPG, FOTO.JPEG or
// FOTO.BMP. Decoded in memory; nothing is written to disk.
#pragma once

#include <QByteArray>
#include <QImage>

struct TImagemBlob
{
    enum class TSituacao {
        Imagem,   // Imagem holds the picture
        SemFoto,  // a ZIP archive without a picture file: nothing to load
        Ilegivel, // neither a picture nor a readable ZIP archive
    };
    TSituacao Situacao = TSituacao::Ilegivel;
    QImage Imagem;
};

TImagemBlob LeImagemBlob(const QByteArray& p_Bytes);
// The picture as PNG bytes; empty for a null image.
QByteArray BytesImagemBlob(const QImage& p_Imagem);
