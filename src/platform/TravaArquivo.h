// A lock on a file (flock), held for as long as this object lives: the file
// names the holder's process id and its change time says when the holder
// last showed it is alive. The kernel lets go of the lock when the holder
// ends, however it ends, so a stale file never keeps a new holder out.
#pragma once

#include <QString>

class TTravaArquivo
{
public:
    // Opens (creating it, mode 0600) p_Caminho and tries to lock it at once.
    explicit TTravaArquivo(const QString& p_Caminho);
    ~TTravaArquivo();
    TTravaArquivo(const TTravaArquivo&) = delete;
    TTravaArquivo& operator=(const TTravaArquivo&) = delete;

    // True when this object holds the lock; then the file holds our id.
    bool Obtida() const { return FObtida; }
    // What failed other than another holder having the lock (the file did
    // not open, could not be locked or written); empty when nothing did.
    QString Erro() const { return FErro; }
    // Touches the file's change time: the holder is alive.
    void MarcaVida();

private:
    int FDescritor = -1;
    bool FObtida = false;
    QString FErro;
};
