select korvu.permissao_empresa(1) "x", count(*) from korvu_ven.pedido where rownum <= 3 union all select 1, 2 from dual minus select :A, 3 from sys.dual
