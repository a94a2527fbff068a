// The display's two settings files beside the benchmark's executable for one
// run (the window reads them from the program's folder); what was there
// before is put back at the end.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

class TArquivosDaExibicao
{
public:
    TArquivosDaExibicao(const QByteArray& p_Cliente, const QByteArray& p_Monitor)
    {
        Troca("TAVOR_CLIENTE.INI", p_Cliente);
        Troca("ROZERERO.ini", p_Monitor);
    }
    ~TArquivosDaExibicao()
    {
        for (const QString& nome : FTrocados) {
            const QString caminho = QCoreApplication::applicationDirPath() + "/" + nome;
            QFile::remove(caminho);
            if (QFile::exists(FCopias.filePath(nome)))
                QFile::copy(FCopias.filePath(nome), caminho);
        }
    }
    TArquivosDaExibicao(const TArquivosDaExibicao&) = delete;
    TArquivosDaExibicao& operator=(const TArquivosDaExibicao&) = delete;

private:
    void Troca(const QString& p_Nome, const QByteArray& p_Conteudo)
    {
        QFile arquivo(QCoreApplication::applicationDirPath() + "/" + p_Nome);
        if (arquivo.exists())
            QFile::copy(arquivo.fileName(), FCopias.filePath(p_Nome));
        FTrocados << p_Nome;
        if (arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            arquivo.write(p_Conteudo);
    }

    QTemporaryDir FCopias;
    QStringList FTrocados;
};
