#!/usr/bin/python3
"""A real SMTP server for the e-mail tests (aiosmtpd).

Listens on 127.0.0.1 on a port of its own choosing and prints "PORTA <n>" on
standard output once it accepts connections. Each message it accepts is
written to the folder given: msgN.eml (the raw message), msgN_parteK.bin (each
leaf part, transfer encoding undone) and, last, msgN.json (envelope, session
facts, headers and the list of parts). Every AUTH attempt adds one line to
autenticacoes.txt (user, accepted or not, TLS or not; never the password).

The accepted password comes from the environment variable SMTP_TESTE_SENHA,
so that it appears on no command line.

Modes: --tls CERT KEY offers STARTTLS and requires it before MAIL; with
--implicito the whole connection is TLS from the start; without --tls the
server offers no encryption at all and still accepts AUTH in the clear (to
prove that the client never sends its password that way).
"""
import argparse
import asyncio
import email
import email.policy
import json
import os
import signal
import socket
import ssl

from aiosmtpd.smtp import SMTP, AuthResult


class Gravador:
    def __init__(self, pasta):
        self.pasta = pasta
        self.contador = 0

    async def handle_DATA(self, server, session, envelope):
        self.contador += 1
        base = os.path.join(self.pasta, "msg%d" % self.contador)
        bruto = envelope.original_content or envelope.content
        with open(base + ".eml", "wb") as arquivo:
            arquivo.write(bruto)
        mensagem = email.message_from_bytes(bruto, policy=email.policy.compat32)
        partes = []
        for indice, parte in enumerate(p for p in mensagem.walk() if not p.is_multipart()):
            nome_arquivo = "%s_parte%d.bin" % (base, indice + 1)
            with open(nome_arquivo, "wb") as arquivo:
                arquivo.write(parte.get_payload(decode=True) or b"")
            partes.append({
                "tipo": parte.get_content_type(),
                "charset": parte.get_content_charset(),
                "codificacao": parte.get("Content-Transfer-Encoding"),
                "nome": parte.get_filename(),
                "arquivo": nome_arquivo,
            })
        cabecalhos = {}
        for chave in ("From", "To", "Cc", "Bcc", "Subject", "X-Priority", "Date", "Content-Type"):
            valor = mensagem.get(chave)
            if valor is not None:
                cabecalhos[chave] = str(valor)
        resumo = {
            "de": envelope.mail_from,
            "para": envelope.rcpt_tos,
            "tls": server.transport.get_extra_info("ssl_object") is not None,
            "autenticado": bool(session.authenticated),
            "cabecalhos": cabecalhos,
            "partes": partes,
        }
        temporario = base + ".json.tmp"
        with open(temporario, "w", encoding="utf-8") as arquivo:
            json.dump(resumo, arquivo, ensure_ascii=False)
        os.replace(temporario, base + ".json")
        return "250 OK"


def autenticador(pasta, usuario, senha):
    def autentica(server, session, envelope, mecanismo, dados):
        login = dados.login.decode("utf-8", "replace")
        aceito = dados.login == usuario.encode() and dados.password == senha.encode()
        tls = server.transport.get_extra_info("ssl_object") is not None
        with open(os.path.join(pasta, "autenticacoes.txt"), "a", encoding="utf-8") as arquivo:
            arquivo.write("%s %s %s %s\n" % (mecanismo, login, "aceito" if aceito else "recusado",
                                             "tls" if tls else "aberto"))
        return AuthResult(success=aceito, handled=False)
    return autentica


def main():
    argumentos = argparse.ArgumentParser()
    argumentos.add_argument("--pasta", required=True)
    argumentos.add_argument("--usuario", required=True)
    argumentos.add_argument("--tls", nargs=2, metavar=("CERT", "CHAVE"))
    argumentos.add_argument("--implicito", action="store_true")
    opcoes = argumentos.parse_args()
    senha = os.environ.get("SMTP_TESTE_SENHA", "")

    contexto = None
    if opcoes.tls:
        contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contexto.load_cert_chain(opcoes.tls[0], opcoes.tls[1])

    laco = asyncio.new_event_loop()
    asyncio.set_event_loop(laco)
    gravador = Gravador(opcoes.pasta)

    def fabrica():
        implicito = bool(contexto and opcoes.implicito)
        return SMTP(gravador,
                    hostname="smtp.teste",
                    tls_context=None if implicito else contexto,
                    require_starttls=bool(contexto and not implicito),
                    # An implicit-TLS connection is encrypted already; without
                    # TLS the server accepts AUTH in the clear on purpose.
                    auth_require_tls=bool(contexto and not implicito),
                    auth_exclude_mechanism=["PLAIN"],
                    authenticator=autenticador(opcoes.pasta, opcoes.usuario, senha),
                    loop=laco)

    tomada = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    tomada.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    tomada.bind(("127.0.0.1", 0))
    tomada.listen(16)
    servidor = laco.run_until_complete(
        laco.create_server(fabrica, sock=tomada, ssl=contexto if opcoes.implicito else None))
    laco.add_signal_handler(signal.SIGTERM, laco.stop)
    print("PORTA %d" % tomada.getsockname()[1], flush=True)
    try:
        laco.run_forever()
    finally:
        servidor.close()


if __name__ == "__main__":
    main()
