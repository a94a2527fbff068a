// INI files as the Windows profile routines treat them: sections and keys found
// without regard to case, values trimmed, a missing file or key gives the
// default; a write creates file, section and key and keeps the rest. Files
// are written in UTF-8 with CR LF line ends, through a temporary file beside
// them that replaces them whole; a file its owner may not write (read-only)
// is left alone, even by the administrator.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>

class TIniFile
{
public:
    explicit TIniFile(const QString& p_Arquivo);

    QString ReadString(const QString& p_Secao, const QString& p_Chave, const QString& p_Padrao) const;
    int ReadInteger(const QString& p_Secao, const QString& p_Chave, int p_Padrao) const;
    bool SectionExists(const QString& p_Secao) const;
    // Writes the value at once; throws Exception when the file cannot be written.
    void WriteString(const QString& p_Secao, const QString& p_Chave, const QString& p_Valor);
    // Writes the keys of one section in this order with a single replacement
    // of the file: it ends with all of them or, on failure, as it was.
    void WriteStrings(const QString& p_Secao, const QList<std::pair<QString, QString>>& p_Valores);

private:
    QStringList LeLinhas() const;
    static void AplicaValor(QStringList& p_Linhas, const QString& p_Secao, const QString& p_Chave,
                            const QString& p_Valor);
    void GravaLinhas(const QStringList& p_Linhas) const;

    QString FArquivo;
};

// Text of a file read as UTF-8, or as Windows-1252 when it is not valid UTF-8.
QString LeTextoArquivo(const QByteArray& p_Bytes);
