// Whether a file can run on this machine: an ELF executable or shared object
// of the same class, byte order and architecture as the running program.
#pragma once

#include <QByteArray>
#include <QString>

// p_Inicio: the first bytes of the file (64 are enough). False with p_Motivo.
bool ExecutavelDestaMaquina(const QByteArray& p_Inicio, QString& p_Motivo);
// Whether a file of p_Tamanho bytes that starts with p_Inicio (an ELF header,
// 64 bytes) reaches the end of its program and section header tables: the
// linker writes the section table last, so a file cut short (still being
// written, or copied in part) misses it.
bool ExecutavelCompleto(const QByteArray& p_Inicio, qint64 p_Tamanho);
