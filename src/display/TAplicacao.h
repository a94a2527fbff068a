// The application object: every exception that escapes an event handler of
// the window thread goes to the installed handler, never through Qt.
#pragma once

#include <QApplication>

class TErros_E_Excecoes;

// The display's messages: the message window, where every message closes by
// itself (one without a wait time of its own gets the unattended wait), since
// nobody watches the screen. TAVOR_ESPERA_MENSAGEM_MS shortens every wait
// (tests, demonstrations).
void InstalaMensagensDaExibicao();

class TAplicacao : public QApplication
{
    Q_OBJECT
public:
    TAplicacao(int& argc, char** argv);

    // The window thread's handler, set and cleared on that thread; only that
    // thread's events reach it (another thread's event loop, as the speech
    // queue's, logs what escapes its handlers).
    void DefineManipulador(TErros_E_Excecoes* p_Manipulador) { FManipulador = p_Manipulador; }
    bool notify(QObject* p_Receptor, QEvent* p_Evento) override;

private:
    TErros_E_Excecoes* FManipulador = nullptr; // read and written on the window thread only
};
