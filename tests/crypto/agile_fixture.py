"""Makes the two streams of an agile-encrypted package, for the tests.

  agile_fixture.py PLAIN PASSWORD HASH KEYBITS SPINCOUNT OUTINFO OUTPACKAGE

HASH is SHA1 or SHA512, KEYBITS 128, 192 or 256. Writes "EncryptionInfo"
(version 4.4 and the XML descriptor) and "EncryptedPackage" (size field and
4096-byte segments) as the format document describes them, with AES from
python3-cryptography; the test puts them into a compound file and checks it
with msoffcrypto-tool before reading it. Salts and keys are random.
"""
import base64
import hashlib
import hmac
import os
import struct
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

BLOCK_VERIFIER_INPUT = bytes.fromhex("fea7d2763b4b9e79")
BLOCK_VERIFIER_VALUE = bytes.fromhex("d7aa0f6d3061344e")
BLOCK_KEY_VALUE = bytes.fromhex("146e0be7abacd0d6")
BLOCK_HMAC_KEY = bytes.fromhex("5fb2ad010cb9e1f6")
BLOCK_HMAC_VALUE = bytes.fromhex("a0677f02b22c8433")


def fit(data, size):
    return data[:size] + b"\x36" * (size - len(data[:size]))


def pad(data):
    return data + b"\0" * (-len(data) % 16)


def aes_cbc(key, iv, data):
    enc = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return enc.update(pad(data)) + enc.finalize()


def main():
    plain_path, password, hash_name, key_bits, spin, out_info, out_package = sys.argv[1:8]
    key_bits, spin = int(key_bits), int(spin)
    h = {"SHA1": hashlib.sha1, "SHA512": hashlib.sha512}[hash_name]
    hash_size = h().digest_size
    key_bytes = key_bits // 8
    plain = open(plain_path, "rb").read()

    key_salt = os.urandom(16)
    password_salt = os.urandom(16)
    package_key = os.urandom(key_bytes)

    # The package: size field, then 4096-byte segments, each with its IV.
    package = bytearray(struct.pack("<Q", len(plain)))
    for n, start in enumerate(range(0, len(plain), 4096)):
        iv = fit(h(key_salt + struct.pack("<I", n)).digest(), 16)
        package += aes_cbc(package_key, iv, plain[start:start + 4096])

    # The integrity values.
    hmac_key = os.urandom(hash_size)
    hmac_value = hmac.new(hmac_key, bytes(package), h).digest()
    enc_hmac_key = aes_cbc(package_key, fit(h(key_salt + BLOCK_HMAC_KEY).digest(), 16), hmac_key)
    enc_hmac_value = aes_cbc(package_key, fit(h(key_salt + BLOCK_HMAC_VALUE).digest(), 16), hmac_value)

    # The password key.
    hh = h(password_salt + password.encode("utf-16-le")).digest()
    for i in range(spin):
        hh = h(struct.pack("<I", i) + hh).digest()

    def block_key(block):
        return fit(h(hh + block).digest(), key_bytes)

    verifier = os.urandom(16)
    enc_verifier = aes_cbc(block_key(BLOCK_VERIFIER_INPUT), password_salt, verifier)
    enc_verifier_hash = aes_cbc(block_key(BLOCK_VERIFIER_VALUE), password_salt, h(verifier).digest())
    enc_key = aes_cbc(block_key(BLOCK_KEY_VALUE), password_salt, package_key)

    b64 = lambda b: base64.b64encode(b).decode()
    common = (f'blockSize="16" keyBits="{key_bits}" hashSize="{hash_size}" cipherAlgorithm="AES" '
              f'cipherChaining="ChainingModeCBC" hashAlgorithm="{hash_name}"')
    xml = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
        '<encryption xmlns="http://schemas.microsoft.com/office/2006/encryption" '
        'xmlns:p="http://schemas.microsoft.com/office/2006/keyEncryptor/password" '
        'xmlns:c="http://schemas.microsoft.com/office/2006/keyEncryptor/certificate">'
        f'<keyData saltSize="16" {common} saltValue="{b64(key_salt)}"/>'
        f'<dataIntegrity encryptedHmacKey="{b64(enc_hmac_key)}" encryptedHmacValue="{b64(enc_hmac_value)}"/>'
        '<keyEncryptors><keyEncryptor uri="http://schemas.microsoft.com/office/2006/keyEncryptor/password">'
        f'<p:encryptedKey spinCount="{spin}" saltSize="16" {common} saltValue="{b64(password_salt)}" '
        f'encryptedVerifierHashInput="{b64(enc_verifier)}" encryptedVerifierHashValue="{b64(enc_verifier_hash)}" '
        f'encryptedKeyValue="{b64(enc_key)}"/>'
        '</keyEncryptor></keyEncryptors></encryption>')
    info = struct.pack("<HHI", 4, 4, 0x40) + xml.encode()
    open(out_info, "wb").write(info)
    open(out_package, "wb").write(bytes(package))


if __name__ == "__main__":
    main()
