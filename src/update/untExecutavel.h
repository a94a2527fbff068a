// Whether a file can run on this machine: an ELF executable or shared object
// of the same class, byte order and architecture as the running program.
#pragma once

#include <QByteArray>
#include <QString>

// p_Inicio: the first bytes of the file (64 are enough). False with p_Motivo.
bool ExecutavelDestaMaquina(const QByteArray& p_Inicio, QString& p_Motivo);
