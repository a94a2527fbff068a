#!/usr/bin/env python3
"""A TCP relay between a program and a server, for cutting the network in tests.

proxy_tcp.py LISTEN_PORT TARGET_HOST TARGET_PORT [LISTEN_HOST]

Listens on LISTEN_HOST:LISTEN_PORT (127.0.0.1 by default) and relays each
connection to the target. Only that port is relayed: a client that follows
the server's word to another port of the relay's address finds nothing there.
Killing the process cuts every connection at once; SIGSTOP freezes them.
SIGUSR1 silences the connections open at that moment: they stay open but
pass no more bytes either way (as behind a switch that rebooted), while new
connections are relayed as before; SIGHUP silences them and every connection
relayed from then on (a network that went quiet before the program started);
SIGUSR2 lets the silenced ones talk again and new ones pass again.
Prints "ready" on standard output once it listens, "open N" for each
connection it relays and "silenced N" / "silenced all N" / "released" once a signal took effect.
"""
import signal
import socket
import sys
import threading
import time

abertas = set()        # ids of the connections being relayed
silenciadas = set()    # ids of those that pass nothing
silenciar_novas = False  # new connections are silenced as they come
trava = threading.Lock()
proximo_id = 0
SINAIS = {signal.SIGUSR1, signal.SIGUSR2, signal.SIGHUP}


def silencia(_sinal, _quadro):
    with trava:
        silenciadas.update(abertas)
        print("silenced", len(abertas), flush=True)


def silencia_tudo(_sinal, _quadro):
    global silenciar_novas
    with trava:
        silenciadas.update(abertas)
        silenciar_novas = True
        print("silenced all", len(abertas), flush=True)


def libera(_sinal, _quadro):
    global silenciar_novas
    with trava:
        silenciadas.clear()
        silenciar_novas = False
        print("released", flush=True)


def silenciada(ident):
    with trava:
        return ident in silenciadas


def relay(ident, origem, destino):
    try:
        while True:
            dados = origem.recv(65536)
            if not dados:
                break
            # Held, not dropped and not refused: the peer just hears nothing.
            while silenciada(ident):
                time.sleep(0.05)
            destino.sendall(dados)
    except OSError:
        pass
    finally:
        with trava:
            abertas.discard(ident)
        for s in (origem, destino):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def atende(cliente, host, porta):
    global proximo_id
    try:
        servidor = socket.create_connection((host, porta), timeout=10)
        servidor.settimeout(None)
    except OSError:
        cliente.close()
        return
    # SIGUSR1/2 wait until the connection is counted and its threads run:
    # the handlers (which print too) never cut into this, and the relay
    # threads are born with them blocked, so the kernel hands them to the
    # main thread. Only it runs Python's handlers: a signal taken by a relay
    # thread would wait for the next accept() to be seen.
    signal.pthread_sigmask(signal.SIG_BLOCK, SINAIS)
    try:
        with trava:
            proximo_id += 1
            ident = proximo_id
            abertas.add(ident)
            if silenciar_novas:
                silenciadas.add(ident)
        print("open", ident, flush=True)
        threading.Thread(target=relay, args=(ident, cliente, servidor), daemon=True).start()
        threading.Thread(target=relay, args=(ident, servidor, cliente), daemon=True).start()
    finally:
        signal.pthread_sigmask(signal.SIG_UNBLOCK, SINAIS)


def main():
    escuta, host, porta = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    signal.signal(signal.SIGUSR1, silencia)
    signal.signal(signal.SIGUSR2, libera)
    signal.signal(signal.SIGHUP, silencia_tudo)
    endereco = sys.argv[4] if len(sys.argv) > 4 else "127.0.0.1"
    ouvinte = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    ouvinte.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    ouvinte.bind((endereco, escuta))
    ouvinte.listen(16)
    print("ready", flush=True)
    while True:
        cliente, _ = ouvinte.accept()
        atende(cliente, host, porta)


if __name__ == "__main__":
    main()
