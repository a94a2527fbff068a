// INI files as the Windows profile routines treat them: sections and keys found
// without regard to case, values trimmed, a missing file or key gives the
// default; a write creates file, section and key and keeps the rest.
#pragma once

#include <QString>
#include <QStringList>

class TIniFile
{
public:
    explicit TIniFile(const QString& p_Arquivo);

    QString ReadString(const QString& p_Secao, const QString& p_Chave, const QString& p_Padrao) const;
    int ReadInteger(const QString& p_Secao, const QString& p_Chave, int p_Padrao) const;
    bool SectionExists(const QString& p_Secao) const;
    // Writes the value at once; throws Exception when the file cannot be written.
    void WriteString(const QString& p_Secao, const QString& p_Chave, const QString& p_Valor);

private:
    QStringList LeLinhas() const;
    void GravaLinhas(const QStringList& p_Linhas) const;

    QString FArquivo;
};

// Text of a file read as UTF-8, or as Windows-1252 when it is not valid UTF-8.
QString LeTextoArquivo(const QByteArray& p_Bytes);
